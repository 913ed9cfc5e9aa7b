// vxpack: builds an applet container from a compiled chunk and a manifest. The chunk must load
// as the player loads it.
//   vxpack [-m manifest] [-c chunk] [--compress] [--append-to player] -o output
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/container/applet_writer.h"
#include "asm/assembler.h"
#include "manifest.h"

namespace {

int Usage() {
  std::fputs(
      "usage: vxpack [-m manifest] [-c chunk] [--compress] [--append-to player] -o output\n"
      "  -m FILE           manifest (see tools/vxpack/README.md); without one: the chunk alone\n"
      "  -c FILE           the compiled script, unless the manifest names it with \"chunk\"\n"
      "  --compress        write the compressed form\n"
      "  --append-to FILE  append the container to a copy of this player: a program\n"
      "  -o FILE           where to write\n",
      stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vxpack: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tembrovia;
  std::string manifestPath, chunkPath, playerPath, outputPath;
  bool compress = false;
  // A repeated option replaces its earlier value. An option with no value after it makes next
  // return false, and the argument then falls through to the usage message.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&](std::string& target) {
      if (i + 1 >= argc) return false;
      target = argv[++i];
      return true;
    };
    if ((arg == "-m" && next(manifestPath)) || (arg == "-c" && next(chunkPath)) ||
        (arg == "-o" && next(outputPath)) || (arg == "--append-to" && next(playerPath))) {
      continue;
    }
    if (arg == "--compress") {
      compress = true;
      continue;
    }
    return Usage();
  }
  // Either a manifest or a chunk is required. Without a manifest, the empty manifest text builds a
  // container that holds only the chunk.
  if (outputPath.empty() || (manifestPath.empty() && chunkPath.empty())) return Usage();

  std::optional<std::vector<uint8_t>> chunk;
  if (!chunkPath.empty() && !(chunk = ReadWholeFile(chunkPath))) {
    return Fail("cannot read " + chunkPath);
  }
  std::string manifestText;
  std::string baseDirectory = ".";
  if (!manifestPath.empty()) {
    std::optional<std::vector<uint8_t>> text = ReadWholeFile(manifestPath);
    if (!text) return Fail("cannot read " + manifestPath);
    manifestText.assign(text->begin(), text->end());
    // Paths in the manifest are relative to the manifest's folder; a bare file name has an empty
    // parent, which is replaced by ".".
    baseDirectory = std::filesystem::path(manifestPath).parent_path().string();
    if (baseDirectory.empty()) baseDirectory = ".";
  }
  ManifestOutcome outcome = BuildContainerFromManifest(manifestText, baseDirectory, chunk);
  if (!outcome.error.empty()) {
    return Fail((manifestPath.empty() ? std::string("manifest") : manifestPath) + ": " + outcome.error);
  }
  // The player would refuse the applet at its first step: say so now, and why.
  const std::string problem = ChunkProblem(std::string_view(
      reinterpret_cast<const char*>(outcome.chunk.data()), outcome.chunk.size()));
  if (!problem.empty()) {
    const std::string name = outcome.chunkName.empty() ? chunkPath : outcome.chunkName;
    return Fail(name + ": the player would refuse this chunk: " + problem);
  }

  // Compression is applied before appending, so the player carries the container in the requested
  // form.
  std::vector<uint8_t> bytes = compress ? CompressContainer(outcome.container) : outcome.container;
  if (!playerPath.empty()) {
    std::optional<std::vector<uint8_t>> player = ReadWholeFile(playerPath);
    if (!player) return Fail("cannot read " + playerPath);
    std::optional<std::vector<uint8_t>> program = AppendToPlayer(*player, bytes);
    // AppendToPlayer signals failure with nullopt, and the message states the condition it
    // requires.
    if (!program) return Fail(playerPath + " has no single free marker record");
    bytes = std::move(*program);
  }

  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // close flushes the stream, so a write error shows in the stream state that is checked next.
  out.close();
  if (!out) return Fail("cannot write " + outputPath);
  // Output appended to a player is a program, so it gets mode 0755 (rwxr-xr-x).
  if (!playerPath.empty()) ::chmod(outputPath.c_str(), 0755);
  return 0;
}
