// The About box: the version text, the link's underline and where the link leads.
#include "shell/about_box.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Drives real About boxes with simulated mouse input and checks what the user would see. Each test
// builds its own box, so no widget state carries over between tests. The link test routes file
// addresses to a slot of this object, which collects them in a list for comparison, so no outside
// program opens.
class AboutBoxTest : public QObject {
    Q_OBJECT
  public slots:
    // Qt calls this by the name given to setUrlHandler, so it must stay a slot taking one QUrl.
    void RecordOpenedAddress(const QUrl& url) { opened << url; }

  private:
    // Never cleared: the count of 1 holds because a single test clicks the link.
    QList<QUrl> opened;

    // Pending events are processed before returning, so the caller reads the font after the box
    // has reacted.
    static void MoveOnto(QWidget* widget, QPoint at = QPoint(2, 2)) {
        QTest::mouseMove(widget, at);
        QCoreApplication::processEvents();
    }

  private slots:
    // Padding is a minimum width: 5 becomes 05 and 42 becomes 0042, while 100 and 12345 keep all
    // their digits.
    void VersionText() {
        QCOMPARE(FormatVersionText(1, 20, 579), QString("Version 1.20.0579"));
        QCOMPARE(FormatVersionText(1, 5, 42), QString("Version 1.05.0042"));
        QCOMPARE(FormatVersionText(12, 100, 12345), QString("Version 12.100.12345"));
        AboutBox box;
        QCOMPARE(box.windowTitle(), QString("About Mirelt"));
        QCOMPARE(box.VersionLabel()->text(), QString("Version 1.20.0579"));
        QVERIFY(box.OkButton()->isDefault());
    }

    // Over the link it is underlined; onto OK it stays so; onto any other part it is not.
    void UnderlineFollowsThePointer() {
        // The order matters: the pointer returns to the link before later moves, so each starts
        // from an underlined link.
        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel* link = box.LinkLabel();
        QVERIFY(!link->font().underline());
        MoveOnto(link);
        QVERIFY(link->font().underline());
        MoveOnto(box.OkButton());
        QVERIFY(link->font().underline());
        MoveOnto(box.VersionLabel());
        QVERIFY(!link->font().underline());
        MoveOnto(link);
        MoveOnto(box.IconLabel());
        QVERIFY(!link->font().underline());
        MoveOnto(link);
        MoveOnto(&box, QPoint(box.width() - 2, box.height() - 2));
        QVERIFY(!link->font().underline());
    }

    // The handler is removed before the checks, because a failing QCOMPARE returns at once and
    // would leave it installed.
    void LinkOpensTheGuideAndOkCloses() {
        QDesktopServices::setUrlHandler("file", this, "RecordOpenedAddress");
        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(box.LinkLabel(), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0], ProgramGuideAddress());
        QVERIFY(opened[0].toLocalFile().endsWith("/README.md"));
        QCOMPARE(box.LinkLabel()->text(), ProgramGuideAddress().toString());
        QTest::mouseClick(box.OkButton(), Qt::LeftButton);
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());
    }
};

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
