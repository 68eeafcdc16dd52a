// The attributes that size, place and align layout cells.

#include "Velmor/Views/SkinUI/Detail/SkinCellAttributes.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/AppEngine/ISkinModel.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Layout/CGroupLayoutCell.h"
#include "Velmor/Layout/ILayoutOptions.h"
#include "Velmor/Layout/LayoutValueWrappers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace Velmor::AppEngine::Detail
{

namespace
{

// Answers whether a number begins at the first character, so "+.5" passes, while "-", ".%" and "
// 5" do not. ReadRelativeSize asks this before strtod, which gives 0 for text without a number and
// would turn "abc%" into a real size of zero.
bool StartsWithNumber(const char* text)
{
    const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
    if (*digits == '.')
        ++digits;
    // isdigit is defined only for unsigned char values and EOF, so a char that may be negative is
    // cast first.
    return std::isdigit(static_cast<unsigned char>(*digits)) != 0;
}

enum class EInfoReader
{
    Sub,   // the common info attributes of the sub-object
    Param, // those and its ".min", ".max" and ".default"
};

/** Publishes the sub-objects of one element in a chain: a failure ends it. */
class CSubObjectChain
{
public:
    CSubObjectChain(CSkinModelFactory* models, const Containers::IConstNamedAttributes& attributes)
        : mModels(models), mAttributes(attributes)
    {
        const char* id = attributes.GetValue("id");
        // Without a factory or with a missing or empty id the chain stays inactive: Publish does
        // nothing and Ok still answers true, so an element without an id is no failure.
        mActive = models != nullptr && id != nullptr && *id != '\0';
        if (mActive)
            mId = id;
    }

    bool Ok() const { return mOk; }

    /** make builds the wrapper; it runs only for a required id. */
    template <class Make>
    void Publish(const char* suffix, EInfoReader reader, Make make)
    {
        if (!mActive || !mOk)
            return;
        // The sub-object's id is the element's id, a dot and the suffix: id "knob1" and suffix
        // "h_margin" give "knob1.h_margin".
        const std::string id = mId + "." + suffix;
        ISkinModelExposure& required = mModels->GetRequiredObjectIds();
        // An id nobody requires is skipped before make runs, and that leaves the chain good.
        if (!required.IsObjectIdIncluded(id.c_str()))
            return;
        auto param = make();
        if (param == nullptr)
        {
            mOk = false;
            return;
        }
        // The rows fill their info; the element's own info attributes then win.
        auto& info = const_cast<DataModel::Objects::IConstParamInfo&>(param->GetInfo());
        // Both attribute readers need the concrete CParamInfo. An info of another type leaves read
        // false, so the chain fails, though the object is still added to the model below.
        auto* editable = dynamic_cast<DataModel::Objects::CParamInfo*>(&info);
        bool read = editable != nullptr;
        if (editable != nullptr)
            read = reader == EInfoReader::Param ? mModels->ReadParamInfoAttributes(*editable, mAttributes, suffix)
                                                : mModels->ReadSubObjectInfoAttributes(*editable, mAttributes, suffix);
        ISkinModel& model = mModels->GetModel();
        bool added = false;
        // The wrapper's static type chooses the call: one convertible to ILayoutParam is added as
        // a parameter, any other as a constant one. Either way release() gives up the pointer, so
        // the info has to be filled before this step.
        if constexpr (std::is_convertible_v<decltype(param.get()), Layout::ILayoutParam*>)
            added = model.AddParam(id.c_str(), param.release(), &required, true);
        else
            added = model.AddConstParam(id.c_str(), param.release(), &required, true);
        mOk = read && added;
    }

private:
    CSkinModelFactory* mModels;
    // Held by reference, so the attributes must outlive the chain; the readers below keep their
    // chain as a local for that reason.
    const Containers::IConstNamedAttributes& mAttributes;
    std::string mId;
    bool mActive = false;
    bool mOk = true;
};

} // namespace

int ClampSkinLength(int value, int lowest, const char* name, Core::IMessageLog* log)
{
    if (value >= lowest && value <= kMaxSkinSide)
        return value;
    // The lower end is tested first. With lowest -1, a value of -5 becomes -1, and a value above
    // kMaxSkinSide becomes kMaxSkinSide. A null log drops only the warning, not the clamping.
    const int clamped = value < lowest ? lowest : kMaxSkinSide;
    if (log != nullptr)
        log->Log(1,
                 (std::string("\"") + name + "\": " + std::to_string(value) + " is out of range, " +
                  std::to_string(clamped) + " is used")
                     .c_str(),
                 0);
    return clamped;
}

Layout::ELayoutType ReadLayoutType(const Containers::IConstNamedAttributes& attributes)
{
    if (Containers::IsAttributeEqual(attributes, "layout_type", "row"))
        return Layout::ELayoutType::Horizontal;
    if (Containers::IsAttributeEqual(attributes, "layout_type", "layer_stack"))
        return Layout::ELayoutType::Stack;
    return Layout::ELayoutType::Vertical;
}

int ReadOffscreenMode(const Containers::IConstNamedAttributes& attributes)
{
    int mode = Containers::IsAttributeEqual(attributes, "offscreen_type", "card")   ? 1
               : Containers::IsAttributeEqual(attributes, "offscreen_type", "none") ? 0
                                                                                   : 2;
    // An explicit false of either wins over the type.
    for (const char* name : {"anti_flicker", "buffered"})
        if (attributes.GetValue(name) != nullptr && !Containers::IsAttributeTrue(attributes, name))
            mode = 0;
    // "card" with "buffered" set to "false" ends as 0, not 1. The loop tests for presence first
    // because an absent attribute is not true either and would otherwise force 0 on elements that
    // name neither.
    return mode;
}

bool ReadCellDisplayAttributes(Layout::IGroupLayoutCell& group, const Containers::IConstNamedAttributes& attributes,
                               Core::IMessageLog* log, CSkinModelFactory* models)
{
    // Codes one axis as 0 for the start word, 2 for the end word and 1 for anything else, a
    // missing attribute included.
    auto align = [&](const char* name, const char* start, const char* end) {
        return Containers::IsAttributeEqual(attributes, name, start) ? 0
               : Containers::IsAttributeEqual(attributes, name, end) ? 2
                                                                     : 1;
    };
    group.SetInternalAlign(align("internal_h_align", "left", "right"), align("internal_v_align", "top", "bottom"));
    group.SetDisplayed(!Containers::IsAttributeFalse(attributes, "display"));
    auto length = [&](const char* name, int defaultValue, int lowest) {
        return ClampSkinLength(Containers::GetIntAttribute(attributes, name, defaultValue), lowest, name, log);
    };
    // Offsets may be negative, so their lower limit mirrors the upper one. The size limits below
    // stop at -1, which is also their default, so a missing limit passes without a warning.
    group.SetOffset(Core::C2DVector(length("h_offset", 0, -kMaxSkinSide), length("v_offset", 0, -kMaxSkinSide)));
    // Stays true when there is no "scaling" attribute; in that case the group's scaling is not
    // touched at all.
    bool validScaling = true;
    if (attributes.GetValue("scaling") != nullptr)
        group.SetScaling(
            ReadElementScaling(attributes, log, models != nullptr ? &models->GetParser() : nullptr, &validScaling));
    // The size limits are set before the scaling result is checked, so a cell with an invalid
    // formula still gets them.
    group.SetMinSize(Core::C2DSize(length("min_width", -1, -1), length("min_height", -1, -1)));
    group.SetMaxSize(Core::C2DSize(length("max_width", -1, -1), length("max_height", -1, -1)));

    // An invalid formula has been reported; the cell keeps scale 1 and publishes nothing.
    if (!validScaling)
        return false;
    // Everything below shares one chain, so the order counts: if "h_margin" fails, no later
    // sub-object of this cell is published.
    CSubObjectChain chain(models, attributes);
    auto bound = [&](const char* name, int defaultValue) {
        return Containers::GetIntAttribute(attributes, name, defaultValue);
    };
    for (const char* margin : {"h_margin", "v_margin"})
    {
        const bool horizontal = margin[0] == 'h';
        // The lambda captures by reference, the loop variable included, which holds because
        // Publish runs it at once and does not keep it. Without "min_h_margin" and "max_h_margin"
        // the horizontal margin ranges from -100 to 100.
        chain.Publish(margin, EInfoReader::Param, [&] {
            return Layout::CreateGroupParam(group, margin, bound(horizontal ? "min_h_margin" : "min_v_margin", -100),
                                            bound(horizontal ? "max_h_margin" : "max_v_margin", 100));
        });
    }
    for (const char* align : {"internal_h_align", "internal_v_align"})
        chain.Publish(align, EInfoReader::Sub, [&] { return Layout::CreateGroupParam(group, align); });
    // The std::string in the comparison below makes it compare text; two const char pointers would
    // compare addresses.
    for (const char* name : {"display", "scaling", "width", "height", "min_width", "min_height", "max_width",
                             "max_height"})
        chain.Publish(name, name == std::string("display") ? EInfoReader::Sub : EInfoReader::Param,
                      [&] { return Layout::CreateCellParam(group, name); });
    for (const char* position : {"h_position", "v_position"})
        chain.Publish(position, EInfoReader::Param, [&] { return Layout::CreateCellPositionParam(group, position); });
    for (const char* offset : {"h_offset", "v_offset"})
        chain.Publish(offset, EInfoReader::Param, [&] { return Layout::CreateCellParam(group, offset); });
    return chain.Ok();
}

bool ReadGroupLayoutAttributes(Layout::CGroupLayoutCell& group, const Containers::IConstNamedAttributes& attributes,
                               Core::IMessageLog* log, CSkinModelFactory* models)
{
    // The result is kept rather than returned at once, so reflow, flip and spacing flex reach the
    // group even when the cell display failed. Only the publishing below depends on it.
    const bool displayed = ReadCellDisplayAttributes(group, attributes, log, models);
    group.SetReflow(Containers::IsAttributeTrue(attributes, "reflow"));
    group.SetFlip(Containers::IsAttributeTrue(attributes, "flip"));
    // An infinite or not-a-number flex becomes 0; a finite one is passed on as read, negative
    // values included.
    const double flex = Containers::GetDoubleAttribute(attributes, "spacing_flex", 0.0);
    group.SetSpacingFlex(std::isfinite(flex) ? flex : 0.0);

    // A second chain under the same id as the one in ReadCellDisplayAttributes. It starts good, so
    // the earlier failure has to be carried over by the test on displayed.
    CSubObjectChain chain(models, attributes);
    if (!displayed)
        return false;
    chain.Publish("layout_type", EInfoReader::Sub, [&] { return Layout::CreateGroupLayoutParam(group, "layout_type"); });
    chain.Publish("spacing", EInfoReader::Param, [&] {
        return Layout::CreateGroupLayoutParam(group, "spacing", Containers::GetIntAttribute(attributes, "min_spacing", -100),
                                              Containers::GetIntAttribute(attributes, "max_spacing", 100));
    });
    chain.Publish("reflow", EInfoReader::Sub, [&] { return Layout::CreateGroupLayoutParam(group, "reflow"); });
    return chain.Ok();
}

double ReadRelativeSize(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    // The empty text must be ruled out before the last character is read, since strlen minus one
    // would wrap around for it.
    if (text == nullptr || *text == '\0' || text[std::strlen(text) - 1] != '%' || !StartsWithNumber(text))
        return -1.0;
    // "50%" parses to 50 and answers 0.5. "-50%" answers -0.5, which callers treat like a missing
    // size because they test for zero or more. A number too large for a double becomes infinite
    // and answers -1.
    const double percent = std::strtod(text, nullptr);
    return std::isfinite(percent) ? percent * 0.01 : -1.0;
}

bool ReadLayoutOptionsAttributes(Layout::ILayoutOptions& options, const Containers::IConstNamedAttributes& attributes,
                                 CSkinModelFactory* models)
{
    // Only the two outer words set an alignment; with any other text, or none, the options keep
    // the value they came with.
    if (Containers::IsAttributeEqual(attributes, "h_align", "left"))
        options.SetHAlign(0);
    else if (Containers::IsAttributeEqual(attributes, "h_align", "right"))
        options.SetHAlign(2);
    if (Containers::IsAttributeEqual(attributes, "v_align", "top"))
        options.SetVAlign(0);
    else if (Containers::IsAttributeEqual(attributes, "v_align", "bottom"))
        options.SetVAlign(2);
    // A position is set only when its attribute is present, so an explicit 0 differs from no
    // position.
    if (const char* text = attributes.GetValue("h_position"); text != nullptr)
        options.SetHPosition(Containers::GetIntAttribute(attributes, "h_position", 0));
    if (const char* text = attributes.GetValue("v_position"); text != nullptr)
        options.SetVPosition(Containers::GetIntAttribute(attributes, "v_position", 0));
    // "0%" is a valid size and is set. Only a negative answer, such as the one for the plain
    // number "120", leaves the option alone.
    if (const double width = ReadRelativeSize(attributes, "width"); width >= 0.0)
        options.SetWidth(static_cast<float>(width));
    if (const double height = ReadRelativeSize(attributes, "height"); height >= 0.0)
        options.SetHeight(static_cast<float>(height));
    const float flex = Containers::GetFloatAttribute(attributes, "flex", 0.0f);
    // Unlike the group's spacing flex, a negative value becomes 0 here too. The option is set in
    // every case, so a missing attribute resets it to 0.
    options.SetFlex(std::isfinite(flex) && flex > 0.0f ? flex : 0.0f);

    CSubObjectChain chain(models, attributes);
    chain.Publish("h_align", EInfoReader::Sub, [&] { return Layout::CreateOptionsParam(options, "h_align"); });
    chain.Publish("v_align", EInfoReader::Sub, [&] { return Layout::CreateOptionsParam(options, "v_align"); });
    chain.Publish("flex", EInfoReader::Param, [&] { return Layout::CreateOptionsParam(options, "flex"); });
    return chain.Ok();
}

} // namespace Velmor::AppEngine::Detail
