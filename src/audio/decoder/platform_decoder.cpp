/*
 * Wraps an FFmpeg demuxer, decoder and resampler into an AudioStream that yields interleaved
 * 16-bit frames at the file's own sample rate. Open builds the chain in order: a custom I/O
 * context whose callbacks read and seek the FileStream, the format context, the best audio
 * stream's decoder, then a resampler to 16-bit mono or stereo. ReadFrames serves bytes from a
 * pending buffer and refills it with DecodeMore, which loops over receiving frames and feeding
 * packets. Convert resamples each decoded frame into that buffer. After a Seek, Convert also skips
 * the leading frames that come before the requested position. OpenPlatformDecoder is the only way
 * in and returns null on any failure.
 */
#include "audio/decoder/platform_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/decoder/ffmpeg_library.h"
#include "files/file_stream.h"

namespace tembrovia::audio {

namespace {

// Size in bytes of the buffer FFmpeg reads the file through.
constexpr int kIoBufferSize = 32768;

// Read callback for the I/O context; a read of zero bytes is reported as AVERROR_EOF rather than
// 0, so FFmpeg sees the end of the file.
int ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* file = static_cast<FileStream*>(opaque);
  const size_t n = file->Read(buffer, size_t(size));
  return n == 0 ? AVERROR_EOF : int(n);
}

// Seek callback: the AVSEEK_FORCE bit is masked off so a forced seek is handled like a plain one.
// AVSEEK_SIZE asks for the total size without moving. Any failure or unknown whence returns -1,
// and otherwise the new absolute position is returned.
int64_t SeekStream(void* opaque, int64_t offset, int whence) {
  auto* file = static_cast<FileStream*>(opaque);
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return file->Size();
    case SEEK_SET: return file->Seek(offset, SeekOrigin::Start) < 0 ? -1 : file->Position();
    case SEEK_CUR: return file->Seek(offset, SeekOrigin::Current) < 0 ? -1 : file->Position();
    case SEEK_END: return file->Seek(offset, SeekOrigin::End) < 0 ? -1 : file->Position();
    default: return -1;
  }
}

// Containers may ask to open further resources; none is ever opened.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// One open sound file; every FFmpeg object it owns is freed in the destructor, which also covers
// an Open that failed halfway.
class PlatformStream final : public AudioStream {
 public:
  explicit PlatformStream(const FfmpegLibrary& ff) : ff_(ff) {}
  // The FFmpeg free functions take the address of the pointer, null it, and accept a pointer that
  // is already null, so this order works for any state Open left behind. The I/O buffer is freed
  // through io_->buffer because FFmpeg may have replaced the original allocation.
  ~PlatformStream() override {
    ff_.swr_free(&swr_);
    ff_.av_channel_layout_uninit(&inLayout_);
    ff_.av_frame_free(&frame_);
    ff_.av_packet_free(&packet_);
    ff_.avcodec_free_context(&codec_);
    ff_.avformat_close_input(&format_);
    if (io_) ff_.av_freep(&io_->buffer);
    ff_.avio_context_free(&io_);
  }

  // Must be called once, before any other member; on an error the object holds whatever was
  // allocated so far and is only fit to be destroyed.
  ErrorCode Open(std::unique_ptr<FileStream> file) {
    file_ = std::move(file);
    auto* ioBuffer = static_cast<uint8_t*>(ff_.av_malloc(kIoBufferSize));
    if (!ioBuffer) return ERR_MEM;
    // Read-only context (write flag 0, no write callback) with the FileStream as the opaque value
    // passed to both callbacks; from here on io_ owns ioBuffer.
    io_ = ff_.avio_alloc_context(ioBuffer, kIoBufferSize, 0, file_.get(), &ReadPacket, nullptr, &SeekStream);
    if (!io_) {
      ff_.av_free(ioBuffer);
      return ERR_MEM;
    }
    format_ = ff_.avformat_alloc_context();
    if (!format_) return ERR_MEM;
    format_->pb = io_;
    // With AVFMT_FLAG_CUSTOM_IO set, avformat_close_input leaves io_ alone, which is why the
    // destructor frees it itself.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->io_open = &RefuseOpen;
    AVDictionary* options = nullptr;
    ff_.av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The empty URL is never opened: all data comes through pb.
    const int opened = ff_.avformat_open_input(&format_, "", nullptr, &options);
    ff_.av_dict_free(&options);
    if (opened < 0) return ERR_OPENSOUND;  // format_ is freed by FFmpeg on failure
    if (ff_.avformat_find_stream_info(format_, nullptr) < 0) return ERR_OPENSOUND;
    const AVCodec* decoder = nullptr;
    streamIndex_ = ff_.av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (streamIndex_ < 0 || !decoder) return ERR_OPENSOUND;
    // The stream av_find_best_stream picked; its index is also used to filter packets and to
    // convert times in Seek and Convert.
    AVStream* st = format_->streams[streamIndex_];
    codec_ = ff_.avcodec_alloc_context3(decoder);
    if (!codec_ || ff_.avcodec_parameters_to_context(codec_, st->codecpar) < 0 ||
        ff_.avcodec_open2(codec_, decoder, nullptr) < 0)
      return ERR_OPENSOUND;
    if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) return ERR_OPENSOUND;

    kind = StreamKind::Platform;
    bits = 16;
    // Any layout of two or more channels is set to stereo; the resampler built below does the
    // mixdown.
    channels = codec_->ch_layout.nb_channels == 1 ? 1 : 2;
    rate = codec_->sample_rate;
    // A duration that overflows the rescale (INT64_MIN) or is negative means: unknown.
    int64_t length = 0;
    // The stream's duration is in its time base; for example 441000 ticks at 1/44100 with rate
    // 44100 gives 441000 frames. The container's fallback duration is in AV_TIME_BASE units, so
    // 10000000 becomes 441000 frames at 44100 Hz.
    if (st->duration > 0) length = ff_.av_rescale_q(st->duration, st->time_base, AVRational{1, rate});
    else if (format_->duration > 0) length = ff_.av_rescale(format_->duration, rate, AV_TIME_BASE);
    // frames stays 0 when the length cannot be found, and Seek then accepts any target.
    frames = length > 0 ? uint64_t(length) : 0;
    // In the unit of the layout's own estimate (bytes per second / 1024 * 8).
    const int64_t bps = st->codecpar->bit_rate > 0 ? st->codecpar->bit_rate : format_->bit_rate;
    // The stream's own bit rate is preferred, with the container's as fallback; 0 when neither is
    // known.
    bitrate = bps > 0 ? bps / 1024 : 0;

    // Built here from the codec's parameters so a stream that cannot be converted fails at open;
    // Convert rebuilds it if later frames differ.
    if (!PrepareResampler(codec_->sample_fmt, codec_->sample_rate, codec_->ch_layout)) return ERR_OPENSOUND;
    frame_ = ff_.av_frame_alloc();
    packet_ = ff_.av_packet_alloc();
    return frame_ && packet_ ? ERR_NONE : ERR_MEM;
  }

  std::string FormatName() const override { return "DirectShow stream"; }
  // Tests the seekable flag of the I/O context built over the file.
  bool CanSeek() const override { return (io_->seekable & AVIO_SEEKABLE_NORMAL) != 0; }

  // Returns the number of whole frames written to out, which is less than want only when decoding
  // has ended; current advances by that count.
  uint64_t ReadFrames(uint8_t* out, uint64_t want) override {
    uint64_t done = 0;
    const size_t bpf = size_t(BytesPerFrame());
    while (done < want) {
      if (pendingOffset_ < pending_.size()) {
        // Copies only whole frames: the smaller of what is wanted and what is left in pending_
        // after pendingOffset_.
        const uint64_t n = std::min<uint64_t>(want - done, (pending_.size() - pendingOffset_) / bpf);
        std::memcpy(out + done * bpf, pending_.data() + pendingOffset_, size_t(n) * bpf);
        pendingOffset_ += size_t(n) * bpf;
        done += n;
        continue;
      }
      if (!DecodeMore()) break;
    }
    current += done;
    return done;
  }

  // Returns false for a target past a known length or when FFmpeg cannot seek, leaving the stream
  // as it was.
  bool Seek(uint64_t frame) override {
    if (frames != 0 && frame > frames) return false;
    const AVStream* st = format_->streams[streamIndex_];
    const int64_t target = ff_.av_rescale_q(int64_t(frame), AVRational{1, rate}, st->time_base);
    // AVSEEK_FLAG_BACKWARD makes the demuxer land at or before the target, never after it.
    if (ff_.av_seek_frame(format_, streamIndex_, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Decoder state and buffered samples from before the seek are discarded so no old audio is
    // played after the jump.
    ff_.avcodec_flush_buffers(codec_);
    pending_.clear();
    pendingOffset_ = 0;
    ended_ = false;
    // Decoding restarts at a key point at or before the target: drop what lies before it.
    current = frame;
    // Convert keeps dropping frames until it reaches this position, then resets it to -1.
    seekTarget_ = int64_t(frame);
    return true;
  }

 private:
  // Decodes one more frame into pending_; false at the end.
  bool DecodeMore() {
    // The buffer is emptied first, so a false return leaves nothing pending.
    pending_.clear();
    pendingOffset_ = 0;
    while (!ended_) {
      const int received = ff_.avcodec_receive_frame(codec_, frame_);
      // A frame that yields no output, for example one skipped whole after a seek, does not end
      // the call; the loop keeps decoding.
      if (received == 0) {
        Convert();
        ff_.av_frame_unref(frame_);
        if (!pending_.empty()) return true;
        continue;
      }
      if (received == AVERROR_EOF) {
        ended_ = true;
        break;
      }
      // Any error other than needing more input ends the stream as if it were at its end.
      if (received != AVERROR(EAGAIN)) {
        ended_ = true;
        break;
      }
      const int read = ff_.av_read_frame(format_, packet_);
      // At the end of input a null packet puts the decoder into draining; later receives give the
      // buffered frames and then AVERROR_EOF.
      if (read < 0) {
        ff_.avcodec_send_packet(codec_, nullptr);  // drain
        continue;
      }
      // Packets of other streams (video, subtitles) are dropped without being decoded.
      if (packet_->stream_index == streamIndex_) ff_.avcodec_send_packet(codec_, packet_);
      ff_.av_packet_unref(packet_);
    }
    return false;
  }

  // The resampler from frames of this format, rate and layout to the stream's own: made again
  // whenever a frame differs from the last, since a stream may change them midway (converting
  // with another set-up reads planes the frame does not have).
  bool PrepareResampler(int format, int sampleRate, const AVChannelLayout& layout) {
    // Reuses the existing context when format, rate and layout all match the last ones.
    if (swr_ && format == inFormat_ && sampleRate == inRate_ &&
        ff_.av_channel_layout_compare(&layout, &inLayout_) == 0)
      return true;
    ff_.swr_free(&swr_);
    ff_.av_channel_layout_uninit(&inLayout_);
    // The old context is freed before this check, so swr_ is null after a false return.
    if (sampleRate <= 0 || layout.nb_channels <= 0) return false;
    AVChannelLayout out;
    // The output layout is the default one for the stream's 1 or 2 channels; the output is always
    // 16-bit at the rate set in Open.
    ff_.av_channel_layout_default(&out, channels);
    // The function only reads the layouts; its parameters just lack the const.
    if (ff_.swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, rate, const_cast<AVChannelLayout*>(&layout),
                                AVSampleFormat(format), sampleRate, 0, nullptr) < 0 ||
        ff_.swr_init(swr_) < 0 || ff_.av_channel_layout_copy(&inLayout_, &layout) < 0) {
      ff_.swr_free(&swr_);
      return false;
    }
    // Recorded only after swr_init succeeded, so the comparison above never matches a context that
    // failed.
    inFormat_ = format;
    inRate_ = sampleRate;
    return true;
  }

  // Leaves pending_ empty when the frame has no samples or no resampler can be made for it.
  void Convert() {
    if (frame_->nb_samples <= 0 || !frame_->extended_data ||
        !PrepareResampler(frame_->format, frame_->sample_rate, frame_->ch_layout))
      return;
    // An upper bound on the output frames, which also covers samples the resampler still holds
    // from earlier frames; pending_ is then cut to the count actually produced.
    const int maxOut = ff_.swr_get_out_samples(swr_, frame_->nb_samples);
    if (maxOut <= 0) return;
    const size_t bpf = size_t(BytesPerFrame());
    pending_.resize(size_t(maxOut) * bpf);
    uint8_t* dst = pending_.data();
    const int n = ff_.swr_convert(swr_, &dst, maxOut, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    pending_.resize(n > 0 ? size_t(n) * bpf : 0);
    // Frames without a timestamp are kept whole even while a seek target is set.
    if (seekTarget_ >= 0 && frame_->pts != AV_NOPTS_VALUE) {
      const AVStream* st = format_->streams[streamIndex_];
      const int64_t start = ff_.av_rescale_q(frame_->pts, st->time_base, AVRational{1, rate});
      // Example: target 1000, this frame starting at 900 with 256 output frames gives drop 100, so
      // reading begins 100 frames in and the target is cleared. A frame starting at 500 gives drop
      // 256, the whole buffer, and the target stays set for the next frame.
      const int64_t drop = std::clamp<int64_t>(seekTarget_ - start, 0, int64_t(pending_.size() / bpf));
      pendingOffset_ = size_t(drop) * bpf;
      if (drop < int64_t(pending_.size() / bpf)) seekTarget_ = -1;
    }
  }

  const FfmpegLibrary& ff_;
  std::unique_ptr<FileStream> file_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* swr_ = nullptr;
  // -1 until a resampler has been built.
  int inFormat_ = -1;  // what swr_ converts from
  int inRate_ = 0;
  AVChannelLayout inLayout_{};
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int streamIndex_ = -1;
  std::vector<uint8_t> pending_;
  // Byte offset of the next unread frame in pending_; always a multiple of the frame size.
  size_t pendingOffset_ = 0;
  // Set once the decoder reports its end or an error; only Seek clears it.
  bool ended_ = false;
  // Frame position, at the stream's rate, that output must not start before; -1 when none.
  int64_t seekTarget_ = -1;
};

}  // namespace

// Any failure, including no FFmpeg libraries or a null file, returns null with ERR_OPENSOUND or
// ERR_MEM; the partly opened stream is destroyed here.
std::unique_ptr<AudioStream> OpenPlatformDecoder(std::unique_ptr<FileStream> file, ErrorCode& error) {
  const FfmpegLibrary* ff = LoadFfmpeg();
  if (!ff) {
    error = ERR_OPENSOUND;
    return nullptr;
  }
  // Silences FFmpeg's log output process-wide; this is set again on every open.
  ff->av_log_set_level(AV_LOG_QUIET);
  auto stream = std::make_unique<PlatformStream>(*ff);
  error = file ? stream->Open(std::move(file)) : ERR_OPENSOUND;
  if (error != ERR_NONE) return nullptr;
  return stream;
}

}  // namespace tembrovia::audio
