// The "draw" library: shapes, pixels and the drawing style, with the constants only it names.
#include "lib/core/library_table.h"
#include "lib/draw/draw_commands.h"

namespace tembrovia {
namespace {

// Each entry pairs the name a script calls with its handler, a usage line and a one-line
// description. The usage lines repeat the argument lists that the handlers check with
// CheckArgCount, so changing a command's arguments means updating both places.
constexpr CommandEntry kCommands[] = {
    {"Arc", CmdArc, "Arc(x, y, rx, ry, start, end[, colour[, table or clockwise[, rotation]]])",
     "Draws a pie slice clockwise (or not) from start to end degrees."},
    {"Box", CmdBox, "Box(x, y, width, height[, colour[, table or roundlevel[, rotation]]])",
     "Draws a box, optionally with round corners."},
    {"Circle", CmdCircle, "Circle(x, y, radius[, colour[, table or rotation]])",
     "Draws a circle whose box starts at x, y."},
    {"Cls", CmdCls, "Cls([colour])", "Clears the output device."},
    {"Ellipse", CmdEllipse, "Ellipse(x, y, rx, ry[, colour[, table or rotation]])",
     "Draws an ellipse whose box starts at x, y."},
    {"Line", CmdLine, "Line(x1, y1, x2, y2[, colour[, table or thickness[, rotation]]])",
     "Draws a line (thickness 1..64)."},
    {"Plot", CmdPlot, "Plot(x, y[, colour])", "Sets one pixel (not while drawing becomes layers)."},
    {"Polygon", CmdPolygon, "Polygon(x, y, vertices, count[, colour[, table or rotation]])",
     "Draws a polygon of 2..999 vertices."},
    {"ReadPixel", CmdReadPixel, "colour = ReadPixel(x, y)",
     "The colour (or mask bit, or alpha byte) at a pixel of the output."},
    {"SetFillStyle", CmdSetFillStyle, "SetFillStyle(style[, ...])",
     "Outline, colour, gradient or texture fill for later shapes."},
    {"SetFormStyle", CmdSetFormStyle, "SetFormStyle(style[, ...])",
     "Normal, anti-aliased, shadowed or edged shapes."},
    {"SetLineWidth", CmdSetLineWidth, "SetLineWidth(width)",
     "Width of outlines drawn with #FILLNONE."},
};

// Named constants the library registers, each with a fixed integer value and no data pointer.
// Scripts see these names; the values are only looked up here, not computed.
constexpr ConstantEntry kConstants[] = {
    {"CIRCLE", nullptr, 15},   {"ELLIPSE", nullptr, 16},   {"LINE", nullptr, 17},
    {"PLOT", nullptr, 18},     {"POLYGON", nullptr, 27},   {"ARC", nullptr, 31},
    {"STDPTR_SYSTEM", nullptr, 0}, {"STDPTR_BUSY", nullptr, 1}, {"STDPTR_CUSTOM", nullptr, 2},
};

}  // namespace

// Bundles the name "draw" with both tables. The arrays have static storage, so the record can
// refer to them for as long as the program runs.
const LibraryTable kDrawLibrary{"draw", kCommands, kConstants};

}  // namespace tembrovia
