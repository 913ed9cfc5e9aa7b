/*
 * Renders an applet container as readable text. ListContainer finds the container either at the
 * start of the bytes or, through the marker record, inside a player program. It then reads the
 * container with ReadContainerBytes and collects one line per section through an observer
 * callback. The decoded records and display settings follow, with objects written in the packer
 * manifest's key=value form, and the script chunk is disassembled last. A failure stops the
 * listing and fills its error field, and the text built so far is kept. LooksLikeContainer applies
 * the same two location tests without reading any further.
 */
#include "container_listing.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "app/container/applet_format.h"
#include "app/container/applet_open.h"
#include "app/container/marker_record.h"
#include "app/container/record_layout.h"
#include "asm/assembler.h"
#include "common/byte_order.h"
#include "common/format_error.h"
#include "common/error_state.h"

namespace tembrovia {
namespace {

// The listing inflates into memory; a container that inflates to more is refused.
constexpr size_t kInflateLimit = size_t{1} << 30;

// Indexed directly by the section type that the reader reports, so the entries must stay in
// type-number order from 0 through kLastSectionType.
constexpr const char* kSectionNames[kLastSectionType + 1] = {
    "data",         "script",        "objects",      "display size", "title",
    "display color", "display position", "host size", "line map",     "labels",
    "version",      "text 1",        "text 2",       "text 3",       "text 4",
    "text 5",       "mode",          "backfill",     "borderless",   "fixed",
    "sizeable",     "hide title bar", "screen size", "screen depth", "hide pointer",
    "no mode switch", "linked files", "line map with scripts", "scaling", "lock settings",
    "no minimize",  "user constants"};

// The first four bytes are read big-endian; fewer than four bytes cannot hold either magic.
bool HasContainerMagic(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return false;
  const uint32_t magic = LoadBE32(bytes.data());
  return magic == kPlainContainerMagic || magic == kCompressedContainerMagic;
}

// Where an appended applet begins in a player program; nullopt for anything else.
std::optional<uint64_t> AppendedOffset(std::span<const uint8_t> bytes) {
  // The marker record locates the appended applet. Its offset is accepted only if it falls inside
  // the given bytes, which keeps the subspan taken in ListContainer in range.
  std::optional<size_t> marker = FindMarkerRecord(bytes);
  if (!marker) return std::nullopt;
  MarkerRecord record;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(*marker), kMarkerRecordSize, record.begin());
  std::optional<uint64_t> offset = AppendedAppletOffset(record);
  if (!offset || *offset >= bytes.size()) return std::nullopt;
  return offset;
}

// Only double quotes and backslashes are escaped, the two characters the manifest tokenizer treats
// specially: a"b becomes "a\"b".
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Hex(int64_t value) {
  char text[24];
  // Only the low 32 bits are printed, so a negative value shows as its 32-bit two's complement: -1
  // gives $FFFFFFFF.
  std::snprintf(text, sizeof text, "$%llX", static_cast<unsigned long long>(value & 0xFFFFFFFF));
  return text;
}

// One object in the manifest's own form, so that a listing can be packed again.
std::string ObjectLine(const AppletObject& object, AppletVersion version) {
  // An object type with no layout is named "?" and gets only its header values.
  const ObjectLayout* layout = FindObjectLayout(object.type);
  std::string line = std::string(layout ? layout->name : "?") + " " + std::to_string(object.id) +
                     " " + Quoted(object.name) + " line=" + std::to_string(object.sourceLine);
  // Display objects are written without extra and flag.
  if (object.type != kObjectDisplay) {
    line += " extra=" + std::to_string(object.extra) + " flag=" + std::to_string(object.flag);
  }
  if (object.dataSize != 0) {
    line += " dataoffset=" + std::to_string(object.dataOffset) +
            " datasize=" + std::to_string(object.dataSize);
  }
  if (!layout) return line;
  // Fields introduced after the container's version are skipped.
  for (const FieldSpec& field : layout->fields) {
    if (version < field.since) continue;
    switch (field.codec) {
      case FieldCodec::kByte:
      case FieldCodec::kInt16:
      case FieldCodec::kInt32:
        line += std::string(" ") + field.key + "=" + std::to_string(object.*field.member);
        break;
      case FieldCodec::kGradient:
        line += " gradientstyle=" + std::to_string(object.gradient.style);
        for (const GradientField& fraction : kGradientFractions) {
          // Fractions are held as millionths, so 250000 prints as 0.250000, because std::to_string
          // uses six decimals.
          line += std::string(" ") + fraction.key + "=" +
                  std::to_string(object.gradient.*fraction.member / 1e6);
        }
        for (const auto& [color, position] : object.gradient.stops) {
          line += " gradientstop=" + Hex(color) + ":" + std::to_string(position / 1e6);
        }
        break;
      case FieldCodec::kDragRegions:
      case FieldCodec::kSizeRegions: {
        const bool drag = field.codec == FieldCodec::kDragRegions;
        // Each region becomes its own key=value item in the order x,y,width,height,type, which is
        // the form that the manifest's region parser splits.
        for (const RegionRecord& r : drag ? object.dragRegions : object.sizeRegions) {
          line += std::string(" ") + field.key + "=" + std::to_string(r.x) + "," +
                  std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                  std::to_string(r.height) + "," + std::to_string(r.type);
        }
        break;
      }
      case FieldCodec::kTitle:
        line += " title=" + Quoted(object.title);
        break;
      case FieldCodec::kPubScreen:
        // An empty public screen name is left out.
        if (!object.pubScreen.empty()) line += " pubscreen=" + Quoted(object.pubScreen);
        break;
    }
  }
  return line;
}

void AppendDisplaySettings(std::string& out, const DisplayConfig& display) {
  out += "display settings:\n";
  out += "  mode " + std::to_string(display.mode) + ", style flags " + Hex(display.styleFlags) +
         " (given " + Hex(display.givenStyleFlags) + "), hide title bar " +
         std::to_string(display.hideTitleBar) + "\n";
  out += "  screen " + std::to_string(display.screenWidth) + " x " +
         std::to_string(display.screenHeight) + " x " + std::to_string(display.screenDepth) +
         ", scaling " + std::to_string(display.scaleWidth) + " x " +
         std::to_string(display.scaleHeight) + (display.locked ? ", locked" : "") + "\n";
  const BackfillConfig& backfill = display.backfill;
  out += "  backfill " + std::to_string(backfill.mode) + ", colours " + Hex(backfill.startColor) +
         " " + Hex(backfill.endColor) + ", brush " + std::to_string(backfill.brushId) + " at " +
         std::to_string(backfill.pictureX) + "," + std::to_string(backfill.pictureY) +
         (backfill.scalePicture ? ", scaled" : "") + "\n";
  for (size_t i = 0; i < display.applicationTexts.size(); ++i) {
    if (!display.applicationTexts[i].empty()) {
      out += "  text " + std::to_string(i + 1) + " " + Quoted(display.applicationTexts[i]) + "\n";
    }
  }
}

void AppendRecords(std::string& out, const AppletRecords& records) {
  // Without a version record, a default-constructed version is used, and that version decides
  // which layout fields ObjectLine prints.
  const AppletVersion version = records.hasVersion ? records.version : AppletVersion{};
  // Each heading is written only when its list has entries.
  if (!records.objects.empty()) out += "objects:\n";
  for (const AppletObject& object : records.objects) out += "  " + ObjectLine(object, version) + "\n";
  if (!records.linkedFiles.empty()) out += "linked files:\n";
  for (const AppletLinkedFile& file : records.linkedFiles) {
    out += "  " + Quoted(file.name) + " at " + std::to_string(file.offset) + ", " +
           std::to_string(file.size) + " bytes\n";
  }
  if (!records.lineMap.empty()) out += "line map:\n";
  for (const LineMapEntry& entry : records.lineMap) {
    out += "  lines " + std::to_string(entry.firstLine) + ".." + std::to_string(entry.lastLine) +
           " from " + Quoted(entry.sourceFile) + " line " + std::to_string(entry.firstSourceLine);
    if (!entry.scriptFile.empty()) out += " (script " + Quoted(entry.scriptFile) + ")";
    out += "\n";
  }
  if (!records.labels.empty()) out += "labels:\n";
  for (const AppletLabel& label : records.labels) {
    out += "  " + label.name + " " + std::to_string(label.instruction) + "\n";
  }
  if (!records.userConstants.empty()) out += "user constants:\n";
  for (const UserConstant& constant : records.userConstants) {
    char number[32];
    // %.17g gives enough significant digits to reproduce any double exactly.
    std::snprintf(number, sizeof number, "%.17g", constant.number);
    out += "  #" + constant.name + " " + (constant.isString ? Quoted(constant.text) : number) + "\n";
  }
}

}  // namespace

bool LooksLikeContainer(std::span<const uint8_t> bytes) {
  return HasContainerMagic(bytes) || AppendedOffset(bytes).has_value();
}

ContainerListing ListContainer(std::span<const uint8_t> bytes, std::string_view path) {
  ContainerListing listing;
  std::string& out = listing.text;
  out += "container " + std::string(path) + "\n";
  std::span<const uint8_t> container = bytes;
  // When the bytes do not start with a container, they are tried as a player program with an
  // appended applet, and the listing continues from that offset.
  if (!HasContainerMagic(bytes)) {
    std::optional<uint64_t> offset = AppendedOffset(bytes);
    if (!offset) {
      listing.error = "no container and no applet appended";
      return listing;
    }
    container = bytes.subspan(static_cast<size_t>(*offset));
    out += "appended to a player program at offset " + std::to_string(*offset) + "\n";
  }
  // The magic is tested on the located container rather than on the whole file, because an
  // appended applet begins after the program bytes.
  const bool compressed =
      container.size() >= 4 && LoadBE32(container.data()) == kCompressedContainerMagic;
  out += compressed ? "compressed (VXZ); sections as inflated\n" : "plain (VXA)\n";

  AppletRecords records;
  DisplayConfig display;
  std::string sections = "sections:\n";
  // The reader calls this for each section with its type and byte range; for a compressed
  // container the positions refer to the inflated data, as the header line states.
  auto observer = [&sections](uint8_t type, uint64_t begin, uint64_t end) {
    char line[96];
    std::snprintf(line, sizeof line, "  @%-8llu %2u %-22s %llu bytes\n",
                  static_cast<unsigned long long>(begin), type, kSectionNames[type],
                  static_cast<unsigned long long>(end - begin));
    sections += line;
  };
  AppletStatus status = ReadContainerBytes(container, path, kInflateLimit, records, display, observer);
  // Section lines are added before the status is checked, so a failing container still shows the
  // sections reported before the failure.
  out += sections;
  if (status) {
    // The status text is stored as the error text before its code is formatted.
    SetErrorText(status.text);
    listing.error = FormatError(status.code);
    return listing;
  }
  if (records.hasVersion) out += "version " + records.version.ToString() + "\n";
  AppendRecords(out, records);
  AppendDisplaySettings(out, display);

  // The script bytes are copied into a string for the disassembler; a disassembly error ends the
  // listing with the text written up to that point.
  std::string chunk(records.chunk.begin(), records.chunk.end());
  DisassemblyResult script = Disassemble(chunk);
  if (!script.ok()) {
    listing.error = "script: " + script.error;
    return listing;
  }
  out += "script (" + std::to_string(chunk.size()) + " bytes):\n" + script.listing;
  return listing;
}

}  // namespace tembrovia
