#include "shell/game_controller.h"

#include "machine/joystick.h"

#include <SDL.h>

namespace {
// A stick counts as pushed past about a third of its travel.
constexpr int stickThreshold = 12000;
// Often enough for a frame's worth of precision at 50 frames a second.
constexpr int pollMilliseconds = 10;
} // namespace

GameControllers::GameControllers(QObject* parent) : QObject(parent) {
    // Events keep coming while another window has the focus; SDL must not take over signals.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    available = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!available) return;
    OpenFirstController();
    connect(&timer, &QTimer::timeout, this, &GameControllers::Poll);
    timer.start(pollMilliseconds);
}

GameControllers::~GameControllers() {
    if (!available) return;
    if (controller) SDL_GameControllerClose(controller);
    SetJoystickInput(joystickFromController, 0);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GameControllers::OpenFirstController() {
    for (int i = 0; i < SDL_NumJoysticks() && !controller; ++i) {
        if (!SDL_IsGameController(i)) continue;
        controller = SDL_GameControllerOpen(i);
        if (controller)
            controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    }
}

void GameControllers::Poll() {
    if (!available) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_CONTROLLERDEVICEADDED && !controller) {
            OpenFirstController();
        } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller &&
                   event.cdevice.which == controllerId) {
            SDL_GameControllerClose(controller);
            controller = nullptr;
            controllerId = -1;
            OpenFirstController();
        }
    }
    const uint8_t directions = Directions();
    if (directions != shown) {
        shown = directions;
        SetJoystickInput(joystickFromController, directions);
    }
}

// The d-pad or the left stick for the directions, any of the four face buttons for fire.
uint8_t GameControllers::Directions() const {
    if (!controller) return 0;
    auto button = [this](SDL_GameControllerButton which) {
        return SDL_GameControllerGetButton(controller, which) != 0;
    };
    const int x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    uint8_t directions = 0;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > stickThreshold) directions |= joystickRight;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -stickThreshold) directions |= joystickLeft;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > stickThreshold) directions |= joystickDown;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -stickThreshold) directions |= joystickUp;
    if (button(SDL_CONTROLLER_BUTTON_A) || button(SDL_CONTROLLER_BUTTON_B) ||
        button(SDL_CONTROLLER_BUTTON_X) || button(SDL_CONTROLLER_BUTTON_Y))
        directions |= joystickFire;
    return directions;
}
