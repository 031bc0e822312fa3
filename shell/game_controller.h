#pragma once
// Real game controllers through SDL2's game-controller API: events only, no SDL window. The
// first controller plugged in drives the joystick; when it goes, the next one there takes
// over. Without SDL's controller support, or with no controller, nothing changes.
#include <QObject>
#include <QTimer>

struct _SDL_GameController;

class GameControllers : public QObject {
    Q_OBJECT
  public:
    explicit GameControllers(QObject* parent = nullptr);
    ~GameControllers() override;

    // Reads SDL's events and the controller's state into the joystick; the timer calls it.
    void Poll();
    bool Available() const { return available; }
    bool ControllerOpen() const { return controller != nullptr; }

  private:
    void OpenFirstController();
    uint8_t Directions() const;

    QTimer timer;
    bool available = false;
    _SDL_GameController* controller = nullptr;
    int32_t controllerId = -1; // SDL's instance id of the open controller
    uint8_t shown = 0;
};
