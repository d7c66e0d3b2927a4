// What the sound libraries say when there is no sound device. Without
// JUX_DEBUG their error lines are dropped and the missing device is told in
// one line, once; with JUX_DEBUG they pass to stderr as they come.
#pragma once

namespace jux::media {

// Routes the ALSA library's error lines (when the library is there) through
// the rule above. Call before the audio subsystem starts.
void QuietSoundLibraryErrors();
// The device could not be opened: one line on stderr, once per process.
void ReportNoSoundDevice(const char* reason);

}  // namespace jux::media
