// Our writers, read back by netpbm, ImageMagick and djpeg, and by our own readers; saving
// through the file layer never destroys an existing file when it fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <set>

#include "files/file_namespace.h"
#include "files/file_stream.h"
#include "formats/gif_decoder.h"
#include "formats/picture_io.h"
#include "picture_fixtures.h"

namespace tembrovia::formats {
namespace {

using testing::RgbPicture;

// A pixel buffer holding the picture, for the savers.
std::unique_ptr<gfx::PixelBuffer> ToBuffer(const RgbPicture& picture) {
  // The top byte of each pixel is set to a fixed nonzero value; the lossless cases expect an exact
  // match, so the savers must ignore that byte.
  std::unique_ptr<gfx::PixelBuffer> buffer;
  EXPECT_EQ(gfx::CreatePixelBuffer(picture.width, picture.height, buffer), ERR_NONE);
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) buffer->At(x, y) = picture.At(x, y) | 0x5A000000u;  // top byte is noise
  return buffer;
}

// The buffer stays alive until SavePicture returns. Mask and alpha are optional, and black is the
// transparent colour, which is why fully transparent pixels read back as 0.
ErrorCode Save(int format, const RgbPicture& picture, const std::string& path, SaveSettings settings = {},
               const gfx::MaskPlane* mask = nullptr, const gfx::AlphaPlane* alpha = nullptr) {
  auto buffer = ToBuffer(picture);
  SaveSource source;
  source.pixels = buffer.get();
  source.mask = mask;
  source.alpha = alpha;
  source.transparentColour = 0x000000;
  return SavePicture(format, source, path, settings);
}

// decode is a shell command taking the file path as its last argument; tolerance is the largest
// allowed per-channel difference between the tool's pixels and the source.
struct WriterCase {
  const char* name;
  int format;
  const char* extension;
  const char* decode;  // prints a PNM of $OUT
  int source;          // 0 rich, 1 forty colours, 2 smooth
  int tolerance;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

// The three lossless formats must round-trip exactly; GIF gets a 40-colour source so it needs the
// quantiser, and JPEG gets a smooth source with a looser bound.
const WriterCase kWriterCases[] = {
    {"bmp", kImgFmtBmp, ".bmp", "bmptopnm", 0, 0},
    {"png", kImgFmtPng, ".png", "pngtopnm", 0, 0},
    {"ilbm", kImgFmtIlbm, ".iff", "ilbmtoppm", 0, 0},
    // The quantiser gives each colour the mean of its histogram cell's centre: within 4.
    {"gif", kImgFmtGif, ".gif", "giftopnm", 1, 4},
    {"jpeg", kImgFmtJpeg, ".jpg", "djpeg -pnm", 2, 12},
};

class WrittenFiles : public ::testing::TestWithParam<WriterCase> {};

// All tools are required before any case runs, even though each case uses only one decoder. The
// tool's output must be within tolerance of the source, and our reader must match the tool
// exactly.
TEST_P(WrittenFiles, ToolsAndOurReadersSeeTheSamePixels) {
  for (const char* tool : {"bmptopnm", "pngtopnm", "ilbmtoppm", "giftopnm", "djpeg", "ppmtoppm"}) {
    if (!testing::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const WriterCase& c = GetParam();
  testing::TempFolder folder;
  const std::string path = folder / (std::string("out") + c.extension);
  const RgbPicture source = c.source == 1   ? testing::PalettePicture(40, 47, 31)
                            : c.source == 2 ? testing::SmoothPicture(47, 31)
                                            : testing::RichPicture(47, 31);
  SaveSettings settings;
  settings.quality = 95;
  ASSERT_EQ(Save(c.format, source, path, settings), ERR_NONE);
  RgbPicture tool;
  ASSERT_TRUE(testing::ToolPicture(std::string(c.decode) + " " + path, tool));
  EXPECT_LE(testing::MaxChannelDifference(tool, source), c.tolerance);
  // MaxChannelDifference returns -1 when the sizes differ, so this asserts that the decoded size
  // matches.
  EXPECT_GE(testing::MaxChannelDifference(tool, source), 0);
  LoadedPicture ours;
  ASSERT_EQ(LoadPicture(path, {}, ours), ERR_NONE);
  // Our reader and the tool agree exactly, JPEG included (the same decoder underneath).
  EXPECT_EQ(testing::MaxChannelDifference(testing::FromLoaded(ours), tool), 0);
  // For JPEG the mean per-channel error must also stay below 1.5 levels, beyond the per-pixel
  // bound of 12.
  if (c.format == kImgFmtJpeg) {
    int64_t total = 0;
    for (size_t i = 0; i < source.pixels.size(); ++i)
      for (int shift = 0; shift <= 16; shift += 8)
        total += std::abs(static_cast<int>((source.pixels[i] >> shift) & 0xFF) - static_cast<int>((tool.pixels[i] >> shift) & 0xFF));
    EXPECT_LT(static_cast<double>(total) / (3.0 * source.pixels.size()), 1.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WrittenFiles, ::testing::ValuesIn(kWriterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each 24-bit BMP row holds three bytes per pixel, padded to a multiple of four. For widths 3 to
// 5, adding width % 4 yields that padding: 9+3 = 12, 12+0 = 12 and 15+1 = 16. Pixel data follows
// the 54-byte headers; its first byte is 0x56, the blue of 0x123456, because BMP stores pixels as
// BGR. The pad bytes must be zero.
TEST(BmpWriter, RowsArePaddedToFourBytes) {
  for (int width : {3, 4, 5}) {
    ExportedPicture picture;
    picture.width = width;
    picture.height = 2;
    picture.argb.assign(static_cast<size_t>(width) * 2, 0xFF123456);
    std::vector<uint8_t> out;
    ASSERT_EQ(WriteBmp(picture, out), ERR_NONE);
    const size_t row = static_cast<size_t>(width) * 3 + width % 4;
    EXPECT_EQ(row % 4, 0u);
    ASSERT_EQ(out.size(), 54 + 2 * row) << width;
    EXPECT_EQ(out[54], 0x56);
    for (size_t i = static_cast<size_t>(width) * 3; i < row; ++i) EXPECT_EQ(out[54 + i], 0) << width;
  }
}

// The BODY tag sits at byte 40 and its big-endian length at 44, so the data starts at 48. IFF pads
// a chunk to an even length, and the FORM length excludes its own 8-byte header, hence body + pad
// + 40. For example, a 25-byte body gives a 74-byte file and a FORM length of 66.
TEST(IlbmWriter, HeaderAndSizesAsStored) {
  ExportedPicture picture;
  picture.width = 5;
  picture.height = 3;
  picture.argb.assign(15, 0xFF00FF00);
  std::vector<uint8_t> out;
  ASSERT_EQ(WriteIlbm(picture, out), ERR_NONE);
  auto be32 = [&](size_t at) { return uint32_t{out[at]} << 24 | uint32_t{out[at + 1]} << 16 | uint32_t{out[at + 2]} << 8 | out[at + 3]; };
  EXPECT_EQ(std::memcmp(out.data(), "FORM", 4), 0);
  EXPECT_EQ(std::memcmp(out.data() + 40, "BODY", 4), 0);
  EXPECT_EQ(out[28], 24);  // planes
  EXPECT_EQ(out[30], 1);   // ByteRun1
  const uint32_t body = be32(44);
  EXPECT_EQ(out.size(), 48 + body + (body & 1));
  EXPECT_EQ(be32(4), body + (body & 1) + 40);
}

// Palette entries and index bytes of a GIF written by WriteGif (one image, no interlace).
struct GifParts {
  int tableEntries = 0;
  int transparentIndex = -1;
  bool transparencyOn = false;
  std::vector<uint32_t> table;
};

// Assumes the fixed layout WriteGif produces: a 13-byte header and screen descriptor, a 768-byte
// global table, an 8-byte graphic control extension (flags at +3, transparent index at +6), a
// 19-byte application extension, then a 10-byte image descriptor. The low three bits n of the
// descriptor's packed byte give 2 << n local entries; for example, 3 gives 16.
GifParts ParseOurGif(const std::vector<uint8_t>& gif) {
  GifParts parts;
  size_t p = 13 + 768;
  EXPECT_EQ(gif[p], 0x21);
  EXPECT_EQ(gif[p + 1], 0xF9);
  parts.transparencyOn = (gif[p + 3] & 1) != 0;
  parts.transparentIndex = gif[p + 6];
  p += 8 + 19;  // graphic control and application extensions
  EXPECT_EQ(gif[p], 0x2C);
  parts.tableEntries = 2 << (gif[p + 9] & 7);
  p += 10;
  for (int i = 0; i < parts.tableEntries; ++i, p += 3)
    parts.table.push_back(uint32_t{gif[p]} << 16 | uint32_t{gif[p + 1]} << 8 | gif[p + 2]);
  return parts;
}

// Forty colours are reduced to 16. Index 15 is still written as the transparent index, but with
// the flag off, because the picture's last flag is false; no pixel should read back as
// transparent, so our loader reports no key colour. giftopnm must see all 16 colours, and our
// loader must agree with it exactly.
TEST(GifWriter, SixteenColoursWriteASixteenEntryTable) {
  testing::TempFolder folder;
  const RgbPicture source = testing::PalettePicture(40, 30, 20);
  ExportedPicture picture{30, 20, {}, false, false};
  for (uint32_t p : source.pixels) picture.argb.push_back(0xFF000000u | p);
  SaveSettings settings;
  settings.colours = 16;
  std::vector<uint8_t> gif;
  ASSERT_EQ(WriteGif(picture, settings, gif), ERR_NONE);
  const GifParts parts = ParseOurGif(gif);
  EXPECT_EQ(parts.tableEntries, 16);
  EXPECT_EQ(parts.transparentIndex, 15);
  EXPECT_FALSE(parts.transparencyOn);  // no real colour may turn transparent
  EXPECT_EQ(std::memcmp(gif.data() + 13, "Amiga rules!", 12), 0);
  testing::WriteFileBytes(folder / "a.gif", std::string(gif.begin(), gif.end()));
  RgbPicture back;
  ASSERT_TRUE(testing::ToolPicture("giftopnm " + (folder / "a.gif"), back));
  EXPECT_EQ(std::set<uint32_t>(back.pixels.begin(), back.pixels.end()).size(), 16u);
  LoadedPicture ours;
  LoadOptions withKey;
  withKey.transparency = true;
  ASSERT_EQ(LoadPicture(folder / "a.gif", withKey, ours), ERR_NONE);
  EXPECT_EQ(ours.keyColour, -1);
  EXPECT_EQ(testing::MaxChannelDifference(testing::FromLoaded(ours), back), 0);
}

// Every seventh pixel has alpha 0 and the transparency flag is true. Entry 15 must differ from
// every other entry, and the decoded indices must equal 15 at exactly those invisible pixels.
TEST(GifWriter, TransparentEntryIsUniqueAndUnusedByVisiblePixels) {
  const RgbPicture source = testing::PalettePicture(40, 30, 20);
  ExportedPicture picture{30, 20, {}, false, true};
  for (size_t i = 0; i < source.pixels.size(); ++i) {
    // Invisible pixels carry the transparent colour, which visible pixels use as well.
    picture.argb.push_back(i % 7 == 0 ? 0x00000000u : 0xFF000000u | source.pixels[i]);
  }
  picture.argb[1] = 0xFFA8A8A8;  // the first candidate key is a real colour here
  SaveSettings settings;
  settings.colours = 16;
  std::vector<uint8_t> gif;
  ASSERT_EQ(WriteGif(picture, settings, gif), ERR_NONE);
  const GifParts parts = ParseOurGif(gif);
  EXPECT_TRUE(parts.transparencyOn);
  EXPECT_EQ(parts.transparentIndex, 15);
  for (int i = 0; i < 15; ++i) EXPECT_NE(parts.table[i], parts.table[15]) << i;
  GifImage image;
  ASSERT_EQ(DecodeGif(gif.data(), gif.size(), 1, image), ERR_NONE);
  const std::vector<uint8_t>& indices = image.frames[0].indices;
  for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i] == 15, i % 7 == 0) << i;
}

// A mask bit that is true marks a visible pixel. giftopnm's separate alpha file must be nonzero
// exactly there, and visible pixels must keep their colour within the quantiser's bound of 4.
TEST(GifWriter, MaskedPixelsBecomeTransparentForTheTools) {
  if (!testing::HaveTool("giftopnm")) GTEST_SKIP();
  testing::TempFolder folder;
  const RgbPicture source = testing::PalettePicture(6, 9, 7);
  std::unique_ptr<gfx::MaskPlane> mask;
  ASSERT_EQ(gfx::CreateMaskPlane(9, 7, true, mask), ERR_NONE);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) mask->Set(x, y, (x + y) % 3 != 0);
  ASSERT_EQ(Save(kImgFmtGif, source, folder / "m.gif", {}, mask.get()), ERR_NONE);
  ASSERT_TRUE(testing::Run("giftopnm -alphaout=" + (folder / "alpha.pgm") + " " + (folder / "m.gif") + " > " + (folder / "m.ppm")));
  RgbPicture alpha;
  ASSERT_TRUE(testing::ToolPicture("cat " + (folder / "alpha.pgm"), alpha));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(alpha.At(x, y) != 0, (x + y) % 3 != 0) << x << "," << y;
  RgbPicture back;
  ASSERT_TRUE(testing::ToolPicture("cat " + (folder / "m.ppm"), back));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      if ((x + y) % 3 != 0) {
        // Wrapping single pixels as 1 by 1 pictures reuses the channel comparison for one pixel.
        EXPECT_LE(testing::MaxChannelDifference({1, 1, {back.At(x, y)}}, {1, 1, {source.At(x, y)}}), 4);
      }
}

// Alpha is x*50+y, at most 253, so it fits a byte; only pixel (0,0) gets alpha 0 and so reads back
// as the transparent colour 0.
TEST(PngWriter, AlphaChannelIsStored) {
  testing::TempFolder folder;
  const RgbPicture source = testing::RichPicture(6, 4);
  std::unique_ptr<gfx::AlphaPlane> alpha;
  ASSERT_EQ(gfx::CreateAlphaPlane(6, 4, false, alpha), ERR_NONE);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) alpha->Row(y)[x] = static_cast<uint8_t>(x * 50 + y);
  ASSERT_EQ(Save(kImgFmtPng, source, folder / "a.png", {}, nullptr, alpha.get()), ERR_NONE);
  LoadedPicture back;
  ASSERT_EQ(LoadPicture(folder / "a.png", {}, back), ERR_NONE);
  ASSERT_NE(back.alpha, nullptr);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(back.alpha->Row(y)[x], x * 50 + y);
      // Fully transparent pixels carry the transparent colour.
      EXPECT_EQ(back.pixels->At(x, y), x == 0 && y == 0 ? 0u : source.At(x, y));
    }
  if (testing::HaveTool("pngtopnm")) {
    RgbPicture alphaByTool;
    ASSERT_TRUE(testing::ToolPicture("pngtopnm -alpha " + (folder / "a.png"), alphaByTool));
    // pngtopnm -alpha prints the alpha as grey, so after ppmtoppm each channel holds it: 3*50+2 =
    // 152.
    EXPECT_EQ(alphaByTool.At(3, 2) & 0xFF, 3u * 50 + 2);
  }
}

// The file is given mode 0640 so the test can check that a replacing save keeps it. An unknown
// format, a missing directory and an unopenable name must all fail without touching keep.png.
TEST(Saving, AFailedSaveLeavesTheOldFile) {
  testing::TempFolder folder;
  const std::string path = folder / "keep.png";
  testing::WriteFileBytes(path, "old contents");
  chmod(path.c_str(), 0640);
  const RgbPicture source = testing::RichPicture(4, 4);
  EXPECT_EQ(Save(99, source, path), ERR_UNKNOWNIMGOUT);
  EXPECT_EQ(testing::ReadFileBytes(path), "old contents");
  EXPECT_EQ(Save(kImgFmtPng, source, folder / "missing/dir.png"), ERR_WRITEFILE);
  EXPECT_EQ(Save(kImgFmtBmp, source, ":::chunkS1:4*x/1"), ERR_WRITEFILE);
  // A successful save replaces the file and keeps its permissions; no temporary file stays.
  ASSERT_EQ(Save(kImgFmtPng, source, path), ERR_NONE);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Only keep.png may be a regular file here, which shows that no temporary file is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
  // A new file gets the usual mode (0666 less the umask), not the temporary file's 0600.
  const mode_t mask = umask(027);
  ASSERT_EQ(Save(kImgFmtBmp, source, folder / "new.bmp"), ERR_NONE);
  umask(mask);
  ASSERT_EQ(stat((folder / "new.bmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The same BMP bytes are reached three ways: as a file on disk, through a name defined over a
// string, and through a registered linked name pointing 10 bytes into host.bin with the picture's
// exact length. A missing file gives a read error, and a .tif file gives a load error while
// IsPicture reports false.
TEST(Loading, VirtualAndLinkedNamesLoadLikeDiskFiles) {
  testing::TempFolder folder;
  ASSERT_EQ(Save(kImgFmtBmp, testing::RichPicture(5, 3), folder / "a.bmp"), ERR_NONE);
  const std::string bytes = testing::ReadFileBytes(folder / "a.bmp");
  FileNamespace names;
  const std::string stringName = names.DefineStringFile(bytes, "brush.bmp");
  // The same picture inside a larger host file, as files linked into an applet are.
  testing::WriteFileBytes(folder / "host.bin", "0123456789" + bytes + "tail");
  names.RegisterLinkedFile({"pics/brush.bmp", folder / "host.bin", 10, bytes.size()});
  for (const std::string& name : {stringName, std::string("pics/brush.bmp")}) {
    LoadedPicture picture;
    ASSERT_EQ(LoadPicture(name, {}, picture, names, ImagePlugins{}), ERR_NONE) << name;
    EXPECT_EQ(testing::MaxChannelDifference(testing::FromLoaded(picture), testing::RichPicture(5, 3)), 0);
  }
  LoadedPicture picture;
  EXPECT_EQ(LoadPicture(folder / "none.bmp", {}, picture, names, ImagePlugins{}), ERR_READFILE);
  testing::WriteFileBytes(folder / "t.tif", std::string("II*\0rest", 8));
  EXPECT_EQ(LoadPicture(folder / "t.tif", {}, picture, names, ImagePlugins{}), ERR_LOADPICTURE2);
  PictureInfo info;
  EXPECT_FALSE(IsPicture(folder / "t.tif", info, names, ImagePlugins{}));
  // Content decides, not the name.
  ASSERT_EQ(Save(kImgFmtGif, testing::PalettePicture(5, 6, 2), folder / "g.png"), ERR_NONE);
  ASSERT_EQ(LoadPicture(folder / "g.png", {}, picture, names, ImagePlugins{}), ERR_NONE);
  EXPECT_EQ(picture.format, ImageFormat::Gif);
}

// Recognises streams that begin with VECT, reporting a 120 by 80 picture with both flags set; each
// load is counted and yields a 2 by 2 picture.
class FakeVectorLoader : public ImageLoaderPlugin {
 public:
  bool Recognises(FileStream& stream, PictureInfo& info) override {
    char magic[4] = {};
    if (stream.Read(magic, 4) != 4 || std::memcmp(magic, "VECT", 4) != 0) return false;
    info = {120, 80, true, true};
    return true;
  }
  ErrorCode Load(FileStream&, const LoadOptions&, LoadedPicture& picture) override {
    ++loads;
    return CreatePicturePixels(2, 2, picture);
  }
  int loads = 0;
};

// Takes only format 7, writes 'P' and the width as a byte, and returns whatever result it was
// built with.
class FakeSaver : public ImageSaverPlugin {
 public:
  explicit FakeSaver(ErrorCode result) : result_(result) {}
  bool Handles(int format) const override { return format == 7; }
  ErrorCode Save(int, const ExportedPicture& picture, const SaveSettings&, std::vector<uint8_t>& out) override {
    out.assign({'P', static_cast<uint8_t>(picture.width)});
    return result_;
  }

 private:
  ErrorCode result_;
};

// The file is named .bmp but holds VECT, so it is recognised only through the plugin, and loading
// calls the plugin exactly once. With no saver for format 7, encoding is refused; a succeeding
// saver's bytes come back unchanged, and a saver failing with ERR_MEM is reported as
// ERR_SAVEIMAGE.
TEST(Plugins, LoadersComeFirstAndSaversTakeOtherFormats) {
  testing::TempFolder folder;
  testing::WriteFileBytes(folder / "v.bmp", "VECT and more");
  ImagePlugins plugins;
  auto loader = std::make_shared<FakeVectorLoader>();
  plugins.AddLoader(loader);
  FileNamespace names;
  PictureInfo info;
  ASSERT_TRUE(IsPicture(folder / "v.bmp", info, names, plugins));
  EXPECT_EQ(info.width, 120);
  EXPECT_TRUE(info.vector);
  LoadedPicture picture;
  ASSERT_EQ(LoadPicture(folder / "v.bmp", {}, picture, names, plugins), ERR_NONE);
  EXPECT_EQ(loader->loads, 1);
  EXPECT_FALSE(IsPicture(folder / "v.bmp", info, names, ImagePlugins{}));

  ExportedPicture exported{3, 1, {1, 2, 3}, false, false};
  std::vector<uint8_t> out;
  EXPECT_EQ(EncodePicture(7, exported, {}, out, plugins), ERR_UNKNOWNIMGOUT);
  plugins.AddSaver(std::make_shared<FakeSaver>(ERR_NONE));
  ASSERT_EQ(EncodePicture(7, exported, {}, out, plugins), ERR_NONE);
  EXPECT_EQ(out, (std::vector<uint8_t>{'P', 3}));
  ImagePlugins failing;
  failing.AddSaver(std::make_shared<FakeSaver>(ERR_MEM));
  EXPECT_EQ(EncodePicture(7, exported, {}, out, failing), ERR_SAVEIMAGE);
}

// The overload without a namespace or plugins is used. A PNG saved with an alpha plane reports
// alpha and its size; a JPEG reports neither alpha nor vector; text and a missing file are not
// pictures.
TEST(IsPicture, ReportsSizeAndAlpha) {
  testing::TempFolder folder;
  std::unique_ptr<gfx::AlphaPlane> alpha;
  ASSERT_EQ(gfx::CreateAlphaPlane(7, 3, true, alpha), ERR_NONE);
  ASSERT_EQ(Save(kImgFmtPng, testing::RichPicture(7, 3), folder / "a.png", {}, nullptr, alpha.get()), ERR_NONE);
  ASSERT_EQ(Save(kImgFmtJpeg, testing::RichPicture(9, 5), folder / "b.jpg"), ERR_NONE);
  testing::WriteFileBytes(folder / "c.txt", "plain text");
  PictureInfo info;
  ASSERT_TRUE(IsPicture(folder / "a.png", info));
  EXPECT_EQ(info.width, 7);
  EXPECT_EQ(info.height, 3);
  EXPECT_TRUE(info.alpha);
  ASSERT_TRUE(IsPicture(folder / "b.jpg", info));
  EXPECT_EQ(info.width, 9);
  EXPECT_FALSE(info.alpha);
  EXPECT_FALSE(info.vector);
  EXPECT_FALSE(IsPicture(folder / "c.txt", info));
  EXPECT_FALSE(IsPicture(folder / "missing.png", info));
}

}  // namespace
}  // namespace tembrovia::formats
