/*
 * Copies the live device globals into a value and back, member by member. Both functions must name
 * the same members: one left out of either would not survive the round trip.
 */
#include "spectrum/machine.h"

#include "machine/contention.h"
#include "machine/display.h"
#include "spectrum/models.h"

void Capture(Machine& value) {
    value.cpu = cpu;
    value.frameClock = frameClock;
    value.hardware = hardware;
    value.memory = memory;
    value.paging = paging;
    value.ula = ula;
    value.screen = screen;
    value.keyboard = keyboard;
    value.joystick = joystick;
    value.beeper = beeper;
    value.ay = ay;
    value.sampling = sampling;
    value.tape = tape;
    value.autoLoad = autoLoad;
}

void Restore(const Machine& value) {
    cpu = value.cpu;
    frameClock = value.frameClock;
    hardware = value.hardware;
    memory = value.memory;
    paging = value.paging;
    ula = value.ula;
    screen = value.screen;
    keyboard = value.keyboard;
    joystick = value.joystick;
    beeper = value.beeper;
    ay = value.ay;
    sampling = value.sampling;
    tape = value.tape;
    autoLoad = value.autoLoad;
    // Needs hardware restored first, since its model picks the row. The tables are selected again
    // only when the timing differs; a model without a row leaves them as they are.
    if (const ModelFacts* row = FactsOf(hardware.model);
        row && !(SelectedContentionTiming() == row->contention))
        SelectContention(row->contention);
    // The picture the window shows is not part of the value.
    MarkAllDirty();
}
