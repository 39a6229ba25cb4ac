#pragma once

// The standalone program's audio output, as its holder has opened it.

// True when an audio device is open and running with at least one output channel. False outside
// the standalone program's window (there is no holder and so no device).
bool standaloneAudioOutputIsOpen();

// Opens the holder's audio settings (the dialog its Options menu offers as "Audio/MIDI Settings...").
// Does nothing outside the standalone program.
void showStandaloneAudioSettings();
