#pragma once

// The pictures of the product's skin, drawn on the graphics layer: knob, switch and meter film
// strips, drop-down boxes and the header's buttons. Frame sizes are in skin units; a picture is
// drawn at a scale, and the skin loads the 2x pictures with "image_scaling" 0.5 so that they stay
// sharp at every zoom up to 2.
#include <memory>
#include <span>
#include <string>

namespace Velmor::Graphics
{
class CDIBBitmap;
}

namespace Velmor::Tools::SkinArt
{

/** What a picture shows; each kind has its own drawing. */
enum class EArt
{
    Knob,           // arc from the minimum to the value
    BipolarKnob,    // arc from the centre to the value
    Switch,         // frame 0 off, frame 1 lit
    Meter,          // the empty track of a bar meter
    MeterFill,      // the lit part of a bar meter
    MeterReduction, // the lit part of a gain reduction meter, which grows from the top
    MeterThumb,     // the line at a meter's value
    MeterAmount,    // the lit part of a bar showing an amount, not a level: one calm colour
    Handle,         // a point to drag on a graph: a ring with a dark centre
    HandleHover,    // the same under the mouse or held: the ring lit
    DropDown,       // a box with a caret, its text drawn over it by the skin
    NameBox,        // the preset name's box
    Mark,           // frame 0 empty, frame 1 a dot: the preset's modified mark
    Previous,
    Next,
    Presets,
    Menu,
    Undo,
    Redo,
};

/** One picture: its file name, the size of one frame in skin units, and how many frames it has,
    stacked top to bottom. */
struct SPicture
{
    const char* file;
    EArt art;
    int width;
    int height;
    int frames;
};

/** Every picture the skin uses. */
std::span<const SPicture> Pictures();

/** The scale at which the pictures are drawn for the skin. */
inline constexpr double kDrawScale = 2.0;

/** The picture drawn at the scale: frames × frame height by frame width, each side the unit size
    times the scale, rounded. Null when the bitmap cannot be made. */
std::unique_ptr<Velmor::Graphics::CDIBBitmap> Draw(const SPicture& picture, double scale);

/** Draws every picture at kDrawScale into the folder (which must exist) as PNG files; the error
    names the first file that could not be written, and nothing is said on success. */
bool WriteAll(const std::string& folder, std::string& error);

} // namespace Velmor::Tools::SkinArt
