// The game context: the run-wide values and subsystems that main creates once and passes to every
// screen. Tests make a fresh one on the headless kit.
#pragma once
