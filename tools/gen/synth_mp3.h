// MP3 encoding of a finished mix (mono, 44100 Hz, constant bitrate).
#pragma once

#include <mutex>
#include <string>
#include <vector>

// `setupLock` serialises the encoder's one-time table set-up, which is not
// safe to run from several threads at once. The file carries an Info frame
// with the encoder delay and padding, so decoders that honour it give back
// exactly the samples given here: loops join without a gap and the first
// sample sounds at once.
bool EncodeMp3(const std::vector<float>& samples, std::mutex& setupLock, std::vector<unsigned char>* mp3,
               std::string* error);
