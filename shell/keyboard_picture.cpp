/*
 * Paints the Spectrum's keyboard into an image from one table of key legends. DrawSpectrumKeyboard
 * fills the background, draws the heading and walks the rows, working out a rectangle for each key
 * and passing it with its legends to DrawKey. DrawKey places everything relative to that
 * rectangle, and the text goes through DrawFitted, which narrows what would not fit. Later
 * painting covers earlier painting, so the order is background, key cap, then legends.
 */
#include "shell/keyboard_picture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

// clang-format off
const std::array<std::array<SpectrumKeyLegends, 10>, 4> spectrumKeyboard = {{
    {{
        {"1", "", "!", "BLUE",    "DEF FN",  "EDIT",       1},
        {"2", "", "@", "RED",     "FN",      "CAPS LOCK",  2},
        {"3", "", "#", "MAGENTA", "LINE",    "TRUE VIDEO", 3},
        {"4", "", "$", "GREEN",   "OPEN #",  "INV. VIDEO", 4},
        {"5", "", "%", "CYAN",    "CLOSE #", "\u2190",     5},
        {"6", "", "&", "YELLOW",  "MOVE",    "\u2193",     6},
        {"7", "", "'", "WHITE",   "ERASE",   "\u2191",     7},
        {"8", "", "(", "",        "POINT",   "\u2192",     0},
        {"9", "", ")", "",        "CAT",     "GRAPHICS",  -1},
        {"0", "", "_", "BLACK",   "FORMAT",  "DELETE",    -1},
    }},
    {{
        {"Q", "PLOT",   "<=",  "SIN",  "ASN",    "", -1},
        {"W", "DRAW",   "<>",  "COS",  "ACS",    "", -1},
        {"E", "REM",    ">=",  "TAN",  "ATN",    "", -1},
        {"R", "RUN",    "<",   "INT",  "VERIFY", "", -1},
        {"T", "RAND",   ">",   "RND",  "MERGE",  "", -1},
        {"Y", "RETURN", "AND", "STR$", "[",      "", -1},
        {"U", "IF",     "OR",  "CHR$", "]",      "", -1},
        {"I", "INPUT",  "AT",  "CODE", "IN",     "", -1},
        {"O", "POKE",   ";",   "PEEK", "OUT",    "", -1},
        {"P", "PRINT",  "\"",  "TAB",  "\u00A9", "", -1},
    }},
    {{
        {"A", "NEW",    "STOP",   "READ",    "~",       "", -1},
        {"S", "SAVE",   "NOT",    "RESTORE", "|",       "", -1},
        {"D", "DIM",    "STEP",   "DATA",    "\\",      "", -1},
        {"F", "FOR",    "TO",     "SGN",     "{",       "", -1},
        {"G", "GO TO",  "THEN",   "ABS",     "}",       "", -1},
        {"H", "GO SUB", "\u2191", "SQR",     "CIRCLE",  "", -1},
        {"J", "LOAD",   "-",      "VAL",     "VAL$",    "", -1},
        {"K", "LIST",   "+",      "LEN",     "SCREEN$", "", -1},
        {"L", "LET",    "=",      "USR",     "ATTR",    "", -1},
        {"ENTER", "",   "",       "",        "",        "", -1},
    }},
    {{
        {"CAPS SHIFT", "", "",  "",       "",        "", -1},
        {"Z", "COPY",   ":",    "LN",     "BEEP",    "", -1},
        {"X", "CLEAR",  "\u00A3", "EXP",  "INK",     "", -1},
        {"C", "CONT",   "?",    "LPRINT", "PAPER",   "", -1},
        {"V", "CLS",    "/",    "LLIST",  "FLASH",   "", -1},
        {"B", "BORDER", "*",    "BIN",    "BRIGHT",  "", -1},
        {"N", "NEXT",   ",",    "INKEY$", "OVER",    "", -1},
        {"M", "PAUSE",  ".",    "PI",     "INVERSE", "", -1},
        {"SYMBOL SHIFT", "", "", "",      "",        "", -1},
        {"BREAK SPACE", "", "", "",       "",        "", -1},
    }},
}};
// clang-format on

namespace {

// In pixels of the picture. Caps 36 wide at a pitch of 50 leave gaps of 14; the legends outside a
// cap use boxes 48 wide, so those of neighbouring keys stay 2 apart.
constexpr qreal keyWidth = 36, keyHeight = 30, keyPitch = 50;
// The top row carries two lines of legends above its caps, the upper one starting at 78 - 24 = 54,
// just clear of the rule drawn at 48.5. Rows 63 apart with caps 30 high leave 33 between them for
// one legend below and one above.
constexpr qreal firstRowLeft = 14, firstKeyTop = 78, rowPitch = 63;
// How far each row starts to the right of the top row, in key pitches.
constexpr std::array<qreal, 4> rowIndent = {0, 0.5, 0.75, 0.25};

const QColor caseColour(28, 28, 30), keyColour(92, 96, 108), keyEdge(150, 154, 166);
const QColor legendWhite(240, 240, 240), legendRed(255, 72, 72), legendGreen(40, 210, 80);

// Takes the legend itself as the name. Whatever is not listed comes out black: that covers BLACK,
// and the empty legends of 8 and 9, which are not drawn at all.
QColor ColourOfName(const QString& name) {
    if (name == "BLUE") return QColor(60, 90, 255);
    if (name == "RED") return QColor(230, 30, 30);
    if (name == "MAGENTA") return QColor(230, 40, 230);
    if (name == "GREEN") return QColor(30, 200, 30);
    if (name == "CYAN") return QColor(30, 210, 210);
    if (name == "YELLOW") return QColor(235, 225, 30);
    if (name == "WHITE") return QColor(235, 235, 235);
    return QColor(0, 0, 0);
}

QFont LegendFont(qreal pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // Sized in pixels and not in points, so the layout does not change with the screen's
    // resolution.
    font.setPixelSize(int(pixelSize));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Draws text in the box, squeezed sideways when it is wider than the box.
void DrawFitted(QPainter& painter, const QRectF& box, const QString& text, const QColor& colour,
                const QFont& font, Qt::Alignment alignment) {
    if (text.isEmpty()) return;
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    // Text 60 wide in a box of 48 is scaled by 0.8; text that fits keeps its shape.
    const qreal squeeze = width > box.width() ? box.width() / width : 1.0;
    // The shift and scale below must not reach the next legend, hence the save and restore.
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    // With the origin at the middle of the box, the squeeze draws both sides in equally.
    painter.translate(box.center().x(), box.top());
    painter.scale(squeeze, 1.0);
    // The scale shrinks the rectangle too, so it is widened beforehand: 48 / 0.8 = 60, which lands
    // on the picture as 48 again.
    const qreal wide = box.width() / squeeze;
    painter.drawText(QRectF(-wide / 2, 0, wide, box.height()), alignment | Qt::TextSingleLine,
                     text);
    painter.restore();
}

// Outlines the cell and fills the quarters whose bits are set. Pattern 6 has bits 1 and 2, so the
// top left and bottom right are filled; pattern 0 leaves just the outline. The quarters are sized
// from the width alone, so the cell must be square.
void DrawBlockGraphic(QPainter& painter, const QRectF& cell, int pattern) {
    painter.setPen(QPen(legendWhite, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell);
    const qreal half = cell.width() / 2;
    // Bits 0 to 3: top right, top left, bottom right, bottom left, as in the character set.
    const std::array<QPointF, 4> corners = {QPointF(half, 0), QPointF(0, 0), QPointF(half, half),
                                            QPointF(0, half)};
    for (int bit = 0; bit < 4; ++bit)
        if (pattern & (1 << bit))
            painter.fillRect(QRectF(cell.topLeft() + corners[size_t(bit)], QSizeF(half, half)),
                             legendWhite);
}

// Leaves its pen and brush set on the painter; the other drawing functions choose their own before
// they draw.
void DrawKeyCap(QPainter& painter, const QRectF& key) {
    QPainterPath cap;
    cap.addRoundedRect(key, 4, 4);
    painter.setPen(QPen(keyEdge, 1));
    painter.setBrush(keyColour);
    painter.drawPath(cap);
}

// Writes one word to a line. ENTER alone sits 10 below the top of the cap; the two words of CAPS
// SHIFT sit at 4 and 15.
void DrawSpecialKey(QPainter& painter, const QRectF& key, const QString& name) {
    const QStringList words = name.split(QLatin1Char(' '));
    const QFont font = LegendFont(8, true);
    const bool symbolShift = name.startsWith(QLatin1String("SYMBOL"));
    for (qsizetype i = 0; i < words.size(); ++i) {
        // BREAK is the red half of the space key.
        const bool red = symbolShift || words[i] == QLatin1String("BREAK");
        const qreal top = key.top() + (words.size() == 1 ? 10 : 4 + 11 * qreal(i));
        DrawFitted(painter, QRectF(key.left() + 2, top, key.width() - 4, 11), words[i],
                   red ? legendRed : legendWhite, font, Qt::AlignHCenter | Qt::AlignTop);
    }
}

void DrawKey(QPainter& painter, const QRectF& key, const SpectrumKeyLegends& legends) {
    DrawKeyCap(painter, key);
    const QString face = QString::fromUtf8(legends.face);
    const QRectF aboveLine(key.left() - 6, key.top() - 12, key.width() + 12, 11);
    const QRectF belowLine(key.left() - 6, key.bottom() + 2, key.width() + 12, 11);
    const QFont small = LegendFont(8, false);
    // A face of more than one character marks a named key, such as ENTER or BREAK SPACE. Those
    // have no other legends in the table, so nothing is lost by returning here.
    if (face.size() > 1) {
        DrawSpecialKey(painter, key, face);
        return;
    }
    DrawFitted(painter, QRectF(key.left() + 3, key.top() + 1, 14, 15), face, legendWhite,
               LegendFont(13, true), Qt::AlignLeft | Qt::AlignTop);
    DrawFitted(painter, QRectF(key.left() + 15, key.top() + 2, key.width() - 17, 11),
               QString::fromUtf8(legends.symbol), legendRed, LegendFont(9, true),
               Qt::AlignRight | Qt::AlignTop);
    DrawFitted(painter, QRectF(key.left() + 2, key.bottom() - 12, key.width() - 4, 11),
               QString::fromUtf8(legends.keyword), legendWhite, LegendFont(7, false),
               Qt::AlignHCenter | Qt::AlignTop);
    // The test is for -1, since 0 is a real pattern: the empty outline on the 8. The graphic can
    // share the strip with the keyword because the keys that have one have no keyword.
    if (legends.graphic >= 0)
        DrawBlockGraphic(painter, QRectF(key.left() + 4, key.bottom() - 12, 9, 9), legends.graphic);
    const QString above = QString::fromUtf8(legends.above);
    const QString shifted = QString::fromUtf8(legends.shifted);
    // In the table the digit keys alone have a CAPS SHIFT legend, so its presence selects their
    // two-line layout.
    if (shifted.isEmpty()) {
        DrawFitted(painter, aboveLine, above, legendGreen, small, Qt::AlignHCenter);
    } else {
        // The digit row: the colour in its own colour, the CAPS SHIFT function above it.
        if (above == QLatin1String("BLACK")) {
            // Black letters would vanish against the dark case, so a light patch is laid down
            // before the text.
            const QRectF swatch = aboveLine.adjusted(8, 1, -8, -1);
            painter.fillRect(swatch, QColor(210, 210, 210));
        }
        DrawFitted(painter, aboveLine, above, ColourOfName(above), LegendFont(8, true),
                   Qt::AlignHCenter);
        DrawFitted(painter, aboveLine.translated(0, -12), shifted, legendWhite, small,
                   Qt::AlignHCenter);
    }
    DrawFitted(painter, belowLine, QString::fromUtf8(legends.below), legendRed, small,
               Qt::AlignHCenter);
}

void DrawMakerAndModel(QPainter& painter) {
    DrawFitted(painter, QRectF(14, 10, 120, 28), QStringLiteral("sinclair"), legendWhite,
               LegendFont(24, true), Qt::AlignLeft | Qt::AlignVCenter);
    DrawFitted(painter, QRectF(150, 14, 150, 24), QStringLiteral("ZX Spectrum"), legendWhite,
               LegendFont(17, false), Qt::AlignLeft | Qt::AlignVCenter);
    // The four stripes of the maker's colours in the top right corner.
    const std::array<QColor, 4> stripes = {QColor(220, 0, 0), QColor(240, 220, 0),
                                           QColor(0, 200, 0), QColor(0, 200, 220)};
    painter.setPen(Qt::NoPen);
    for (size_t i = 0; i < stripes.size(); ++i) {
        const qreal x = 455 + 12 * qreal(i);
        QPolygonF band;
        // Each stripe is 12 wide and leans 24 to the right on its way up from 42 to 8. The next
        // starts 12 further on, so they touch; the last reaches from 491 to 527.
        band << QPointF(x, 42) << QPointF(x + 12, 42) << QPointF(x + 36, 8) << QPointF(x + 24, 8);
        painter.setBrush(stripes[i]);
        painter.drawPolygon(band);
    }
    painter.setPen(QPen(QColor(90, 90, 96), 1));
    // The half puts a line one pixel wide on the middle of a pixel row; at a whole number
    // antialiasing would smear it over two.
    painter.drawLine(QPointF(8, 48.5), QPointF(keyboardPictureWidth - 8, 48.5));
}

} // namespace

QImage DrawSpectrumKeyboard() {
    QImage picture(keyboardPictureWidth, keyboardPictureHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the keys cover only part of it.
    picture.fill(caseColour);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawMakerAndModel(painter);
    for (size_t row = 0; row < spectrumKeyboard.size(); ++row) {
        const qreal top = firstKeyTop + rowPitch * qreal(row);
        // The second row starts at 14 + 0.5 * 50 = 39, the third at 51.5 and the bottom one at
        // 26.5.
        const qreal left = firstRowLeft + rowIndent[row] * keyPitch;
        for (size_t column = 0; column < spectrumKeyboard[row].size(); ++column)
            DrawKey(painter, QRectF(left + keyPitch * qreal(column), top, keyWidth, keyHeight),
                    spectrumKeyboard[row][column]);
    }
    return picture;
}
