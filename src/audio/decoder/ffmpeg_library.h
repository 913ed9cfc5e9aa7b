// FFmpeg, loaded when the first stream is decoded. The player links none of it: its
// libraries pull in some 130 shared objects, whose loading cost every run about 27 ms of
// CPU, though most applets never decode a stream.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace tembrovia::audio {

// Every FFmpeg function the decoder calls, with the library that holds it.
#define TEMBROVIA_FFMPEG_FUNCTIONS(X)                                                        \
  X(avutil, av_channel_layout_compare)                                                      \
  X(avutil, av_channel_layout_copy)                                                         \
  X(avutil, av_channel_layout_default)                                                      \
  X(avutil, av_channel_layout_uninit)                                                       \
  X(avutil, av_dict_free)                                                                   \
  X(avutil, av_dict_set)                                                                    \
  X(avutil, av_frame_alloc)                                                                 \
  X(avutil, av_frame_free)                                                                  \
  X(avutil, av_frame_unref)                                                                 \
  X(avutil, av_free)                                                                        \
  X(avutil, av_freep)                                                                       \
  X(avutil, av_log_set_level)                                                               \
  X(avutil, av_malloc)                                                                      \
  X(avutil, av_rescale)                                                                     \
  X(avutil, av_rescale_q)                                                                   \
  X(swresample, swr_alloc_set_opts2)                                                        \
  X(swresample, swr_convert)                                                                \
  X(swresample, swr_free)                                                                   \
  X(swresample, swr_get_out_samples)                                                        \
  X(swresample, swr_init)                                                                   \
  X(avcodec, av_packet_alloc)                                                               \
  X(avcodec, av_packet_free)                                                                \
  X(avcodec, av_packet_unref)                                                               \
  X(avcodec, avcodec_alloc_context3)                                                        \
  X(avcodec, avcodec_flush_buffers)                                                         \
  X(avcodec, avcodec_free_context)                                                          \
  X(avcodec, avcodec_open2)                                                                 \
  X(avcodec, avcodec_parameters_to_context)                                                 \
  X(avcodec, avcodec_receive_frame)                                                         \
  X(avcodec, avcodec_send_packet)                                                           \
  X(avformat, av_find_best_stream)                                                          \
  X(avformat, av_read_frame)                                                                \
  X(avformat, av_seek_frame)                                                                \
  X(avformat, avformat_alloc_context)                                                       \
  X(avformat, avformat_close_input)                                                         \
  X(avformat, avformat_find_stream_info)                                                    \
  X(avformat, avformat_open_input)                                                          \
  X(avformat, avio_alloc_context)                                                           \
  X(avformat, avio_context_free)

// The table of resolved entry points, one member per TEMBROVIA_FFMPEG_FUNCTIONS entry and named
// after the function. Each member's type comes from decltype of the FFmpeg declaration in the
// included headers, so calls through the table are checked against the exact signatures of the
// version built against, and a header change that alters a signature changes the member's type
// with it. Every member starts null and is only set by the loader. Code using the table calls
// through it, as ff.avcodec_open2(...), never the function itself, because none of these symbols
// is linked into the player.
struct FfmpegLibrary {
// The library column is ignored here; only the loader uses it to choose which shared object holds
// the symbol.
#define TEMBROVIA_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
  // Adding a function to the list is enough: this line gives it a pointer member and the loader's
  // expansion of the same list resolves it.
  TEMBROVIA_FFMPEG_FUNCTIONS(TEMBROVIA_FFMPEG_POINTER)
#undef TEMBROVIA_FFMPEG_POINTER
};

// The functions, loaded once for the whole process (any thread); null when a library of the
// version the player was built for, or one of its functions, is missing.
const FfmpegLibrary* LoadFfmpeg();

}  // namespace tembrovia::audio
