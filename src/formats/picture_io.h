// Loading and saving pictures by name through the file layer (so linked files and virtual
// names load like disk files), and the IsPicture probe.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/error_codes.h"
#include "formats/codecs.h"
#include "formats/image_plugins.h"
#include "formats/loaded_picture.h"

namespace tembrovia {
class FileNamespace;
class FileStream;
}

namespace tembrovia::formats {

// ERR_READFILE when the file cannot be opened; ERR_LOADPICTURE2 for an unknown or
// unsupported format; ERR_IMAGEERROR (or ERR_LOADPICTURE2) for corrupt data. The error's
// "%s" argument then names the file.
ErrorCode LoadPicture(std::string_view name, const LoadOptions& options, LoadedPicture& picture);
ErrorCode LoadPicture(std::string_view name, const LoadOptions& options, LoadedPicture& picture,
                      const FileNamespace& names, const ImagePlugins& plugins);
// From the stream's current position: loader plugins first, then the built-in readers.
ErrorCode LoadPicture(FileStream& stream, const LoadOptions& options, LoadedPicture& picture,
                      const ImagePlugins& plugins);

// True when the file is a picture this player can load; `info` then holds its size, whether
// it has an alpha channel, and whether a plugin called it a vector picture.
bool IsPicture(std::string_view name, PictureInfo& info);
bool IsPicture(std::string_view name, PictureInfo& info, const FileNamespace& names,
               const ImagePlugins& plugins);

// What is saved: the pixels and at most one transparency plane.
struct SaveSource {
  const gfx::PixelBuffer* pixels = nullptr;
  const gfx::MaskPlane* mask = nullptr;
  const gfx::AlphaPlane* alpha = nullptr;
  uint32_t transparentColour = 0;  // 0xRRGGBB given to invisible pixels
};

// Words 0xAARRGGBB: with a mask, clear bits give alpha 0 and the transparent colour, set bits
// alpha $FF; with an alpha plane the alpha byte is the plane's and alpha 0 takes the
// transparent colour; without either alpha is $FF. ERR_BADDIMENSIONS, ERR_MEM.
ErrorCode ExportForSave(const SaveSource& source, ExportedPicture& exported);

// The file's bytes in the given format (#IMGFMT_...; plugins for the others).
// ERR_UNKNOWNIMGOUT when no writer takes the format, ERR_SAVEIMAGE when a plugin fails.
ErrorCode EncodePicture(int format, const ExportedPicture& picture, const SaveSettings& settings,
                        std::vector<uint8_t>& out, const ImagePlugins& plugins);

// Writes the bytes beside the target under a temporary name and renames it over the target
// only when everything was written, so a failed save never destroys an existing file.
// ERR_WRITEFILE when the file cannot be written (virtual names included).
ErrorCode ReplaceFile(std::string_view name, const std::vector<uint8_t>& bytes, const FileNamespace& names);

ErrorCode SavePicture(int format, const SaveSource& source, std::string_view name, const SaveSettings& settings);
ErrorCode SavePicture(int format, const SaveSource& source, std::string_view name, const SaveSettings& settings,
                      const FileNamespace& names, const ImagePlugins& plugins);

}  // namespace tembrovia::formats
