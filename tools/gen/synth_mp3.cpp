#include "gen/synth_mp3.h"

#include <lame/lame.h>

#include <algorithm>

#include "gen/synth_core.h"

namespace {

constexpr int BITRATE = 96;

// Closes the encoder on each return after set-up. A failure during set-up comes before the closer
// exists and closes it by hand.
struct LameCloser {
    lame_t lame;
    ~LameCloser() { lame_close(lame); }
};

}  // namespace

bool EncodeMp3(const std::vector<float>& samples, std::mutex& setupLock, std::vector<unsigned char>* mp3,
               std::string* error) {
    lame_t lame;
    {
        std::lock_guard<std::mutex> lock(setupLock);
        lame = lame_init();
        if (!lame) {
            *error = "the MP3 encoder could not start";
            return false;
        }
        lame_set_in_samplerate(lame, SAMPLE_RATE);
        lame_set_out_samplerate(lame, SAMPLE_RATE);
        lame_set_num_channels(lame, 1);
        lame_set_mode(lame, MONO);
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, BITRATE);
        lame_set_quality(lame, 2);
        lame_set_bWriteVbrTag(lame, 1);
        if (lame_init_params(lame) < 0) {
            lame_close(lame);
            *error = "the MP3 encoder refused its settings";
            return false;
        }
    }
    LameCloser closer{lame};

    const size_t chunk = 1 << 16;
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    mp3->clear();
    for (size_t begin = 0; begin < samples.size(); begin += chunk) {
        int count = int(std::min(chunk, samples.size() - begin));
        int written = lame_encode_buffer_ieee_float(lame, samples.data() + begin, samples.data() + begin, count,
                                                    buffer.data(), int(buffer.size()));
        if (written < 0) {
            *error = "the MP3 encoder failed (" + std::to_string(written) + ")";
            return false;
        }
        mp3->insert(mp3->end(), buffer.begin(), buffer.begin() + written);
    }
    int written = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    if (written < 0) {
        *error = "the MP3 encoder failed to finish (" + std::to_string(written) + ")";
        return false;
    }
    mp3->insert(mp3->end(), buffer.begin(), buffer.begin() + written);

    // The Info frame can only be filled in once the whole stream is known; its
    // placeholder is the first frame of the stream.
    unsigned char tag[2880];
    size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize == 0 || tagSize > mp3->size()) {
        *error = "the MP3 encoder gave no Info frame";
        return false;
    }
    std::copy(tag, tag + tagSize, mp3->begin());
    return true;
}
