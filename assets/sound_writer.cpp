/*
 * Turns interleaved 16-bit PCM into Ogg Vorbis bytes with libvorbis and libogg. A scoped Encoder
 * owns the codec and stream state, and its destructor clears only what was set up, so a throw at
 * any point releases it. EncodeOgg checks the format and sets up VBR encoding. It writes the three
 * header packets onto their own pages, then feeds audio in chunks of 1024 frames, drains blocks
 * into packets and packets into pages, and appends each page. A final write of zero frames ends
 * the stream, and a last flush emits what remains.
 */
#include "assets/sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace assets {

namespace {

// The encoder's state, released on every path.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Analysis state and block are set up together, so one flag guards both; these flags keep the
    // destructor from clearing state that was never initialised.
    bool dspReady = false, streamReady = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    // Clears in reverse order of setup: the block is cleared before the dsp state it was
    // initialised from.
    ~Encoder() {
        if (streamReady) ogg_stream_clear(&stream);
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

// An Ogg page is its header bytes followed by its body bytes.
void Append(Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

// Rejects a partial frame before any encoder exists, so 5 samples with 2 channels throws here.
Bytes EncodeOgg(const std::vector<std::int16_t>& samples, int channels, int rate, float quality) {
    if (channels < 1 || channels > 8 || rate < 1 || samples.size() % channels != 0)
        throw std::runtime_error("EncodeOgg: bad channel count, rate or sample count");
    Encoder e;
    // On refusal the flags are still false, so the destructor clears only info and comment.
    if (vorbis_encode_init_vbr(&e.info, channels, rate, quality) != 0)
        throw std::runtime_error("EncodeOgg: the encoder refused the format");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    e.dspReady = true;
    ogg_stream_init(&e.stream, 0x4b6f7276);  // fixed serial: same bytes every build
    e.streamReady = true;

    Bytes out;
    ogg_packet header, headerComment, headerCode;
    // Headers must precede audio; flushing forces them onto pages of their own before any audio
    // page.
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &headerComment);
    ogg_stream_packetin(&e.stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);

    const std::size_t frames = samples.size() / channels;
    constexpr std::size_t kChunk = 1024;
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        // For 2500 frames the chunks are 1024, 1024, 452 and then 0; empty input gets 0 at once.
        const std::size_t n = std::min(kChunk, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&e.dsp, 0);  // end of stream
        } else {
            // The buffer is planar, one array per channel: each frame is split out of the
            // interleaved input, and -32768 maps to -1.0.
            float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            }
            vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
            done += n;
        }
        // Drains every block the analysis can give, each through bitrate management into packets
        // and pages.
        while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.dsp, &packet) != 0) {
                ogg_stream_packetin(&e.stream, &packet);
                while (ogg_stream_pageout(&e.stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Stops after the end-of-stream write has been drained even if no page marked the end; the
        // flush below writes the rest.
        if (n == 0) ended = true;
    }
    while (ogg_stream_flush(&e.stream, &page) != 0) Append(out, page);
    return out;
}

}  // namespace assets
