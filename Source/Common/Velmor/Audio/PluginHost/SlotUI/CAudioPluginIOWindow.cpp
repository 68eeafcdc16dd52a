/*
 * A modal window that edits a processor I/O map: the input and output counts, the channel each
 * processor pin is routed to, and the muting of unused channels. The constructor makes the rows
 * and connects the listeners, OnCreate builds the remaining widgets, and Layout places them all.
 * Choices are written to the map at once; a new count runs UpdateChannelRows, FillChannelLists and
 * Layout again, each reading the map afresh. mBuilt marks the time in which the widgets exist, and
 * mFilling keeps a refill of the lists from being taken for a choice.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CAudioPluginIOWindow.h"

#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace Velmor::Audio::PluginHost
{

namespace
{

using DataModel::Objects::EParamType;
using GUI::Widgets::CDropDownList;
using GUI::Widgets::CLabelView;
using GUI::Widgets::CSysParamCheckBoxView;
using GUI::Widgets::CSysParamDropDownListView;

constexpr int kIOMarginX = 15;
constexpr int kIOMarginY = 10;
constexpr int kIOSpacing = 4;
constexpr int kIOCountLabelWidth = 120;
constexpr int kIOCountListWidth = 140;
constexpr int kIOLineHeight = 16;
constexpr int kIOListHeight = GUI::Widgets::CDropDownListWidgetBase::kDefaultHeight;
// One row holds its label and its list: 26 for the label and 1 of spacing leave 113 for the list.
constexpr int kIORowWidth = 140;
constexpr int kIORowLabelWidth = 26;
constexpr int kIORowSpacing = 1;
constexpr int kIOListMargin = 4;
constexpr int kIOCheckBoxSide = 22;

// The minimum doubles as the default, which makes -1 the default of the two counts and off that of
// the mute switch.
template <class TValue>
void SetIOValueInfo(TValue& value, EParamType type, double min, double max)
{
    DataModel::Objects::CParamInfo& info = value.GetInfoForChange();
    info.SetName("");
    info.SetType(type);
    info.SetMinValue(min);
    info.SetMaxValue(max);
    info.SetDefaultValue(min);
}

// The format must take exactly one int. Text beyond 63 characters is cut off.
std::string FormatIOText(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

/** Reports the choice of one row's channel list to the window. */
class CIORowCommand final : public Core::ICommand
{
public:
    CIORowCommand(std::function<void()> run) : mRun(std::move(run)) {}
    void Execute() override { mRun(); }

private:
    std::function<void()> mRun;
};

/** Rows of one column of a channel list before it wraps. */
constexpr int IORowsPerColumn()
{
    // Never below 1, because Layout divides by it.
    return std::max(1, (CAudioPluginIOWindow::kMaxListHeight - 2 * kIOListMargin) / kIOListHeight);
}

} // namespace

// The count and mute values point straight at the caller's map, so the map must outlive the window
// and changes while the window is still open. The channels passed in are those offered in the row
// lists, whereas mInputs and mOutputs, the number of rows, come from the processor.
CAudioPluginIOWindow::CAudioPluginIOWindow(const GUI::CGUIContext& context, DSP::CProcessorIOMap& map,
                                           const Plugin::IAudioProcessor& processor, int inputChannels,
                                           int outputChannels)
    : GUI::Widgets::CStyledWindow(context),
      mMap(map),
      mProcessor(processor),
      mInputChannels(std::max(inputChannels, 0)),
      mOutputChannels(std::max(outputChannels, 0)),
      mInputs(processor.GetProcessInfo().GetInputs().GetCount()),
      mOutputs(processor.GetProcessInfo().GetOutputs().GetCount()),
      mInputsCount(&map, &DSP::CProcessorIOMap::GetInputsCount, &DSP::CProcessorIOMap::SetInputsCount),
      mOutputsCount(&map, &DSP::CProcessorIOMap::GetOutputsCount, &DSP::CProcessorIOMap::SetOutputsCount),
      mMute(&map, &DSP::CProcessorIOMap::GetMuteUnusedChannels, &DSP::CProcessorIOMap::SetMuteUnusedChannels)
{
    // -1 stands for automatic. With 2 inputs the range -1 to 2 has four values, matching the four
    // items OnCreate adds: "Automatic", "0 Inputs", "1 Input" and "2 Inputs".
    SetIOValueInfo(mInputsCount, EParamType::Integer, -1, mInputs);
    SetIOValueInfo(mOutputsCount, EParamType::Integer, -1, mOutputs);
    SetIOValueInfo(mMute, EParamType::Boolean, 0, 1);
    mInputsCount.GetValueChangedEventProvider()->AddListener(mCountChanged);
    mOutputsCount.GetValueChangedEventProvider()->AddListener(mCountChanged);
    // Makes one row for each channel the processor has, whatever the map's count is, so a new
    // count only shows or hides rows. The command captures the side and the row index by value, as
    // both are gone once this loop has ended.
    auto makeRows = [this](std::vector<SRow>& rows, int count, bool input) {
        rows.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (int k = 0; k < count; ++k)
        {
            SRow& row = rows[static_cast<std::size_t>(k)];
            row.label = std::make_unique<CLabelView>(FormatIOText("%02d.", k + 1));
            row.list = std::make_unique<CDropDownList>();
            row.selected = std::make_unique<CIORowCommand>([this, input, k] { OnChannelSelected(input, k); });
            row.list->GetItemSelectedEvent().AddListener(row.selected.get());
        }
    };
    makeRows(mInputRows, mInputs, true);
    makeRows(mOutputRows, mOutputs, false);
    GetDefaultButtonManager().AddButton(mOk);
    mOkCommand = std::make_unique<System::TAsyncCommand<CAudioPluginIOWindow>>(this, &CAudioPluginIOWindow::OnOk,
                                                                               GetThreadInvoker());
    mCancelCommand = std::make_unique<System::TAsyncCommand<CAudioPluginIOWindow>>(
        this, &CAudioPluginIOWindow::OnCancel, GetThreadInvoker());
    mOk.GetPushedEvent().AddListener(mOkCommand.get());
    mCancel.GetPushedEvent().AddListener(mCancelCommand.get());
    GetDestroyedEvent().AddListener(mDestroyed);
    SetCloseOnEscape(true);
    SetKeyboardTarget(&mKeys);
    SetContent(&mContent);
}

// Takes the window apart while its members are still alive. The button and row listeners go first,
// so nothing calls back during the teardown. mDestroyed stays connected until Destroy has run. The
// keyboard target and the content are members of this class and die before the base class does, so
// the base must let go of them here.
CAudioPluginIOWindow::~CAudioPluginIOWindow()
{
    GetDefaultButtonManager().RemoveAll();
    mOk.GetPushedEvent().PurgeListener(mOkCommand.get());
    mCancel.GetPushedEvent().PurgeListener(mCancelCommand.get());
    mInputsCount.GetValueChangedEventProvider()->PurgeListener(&mCountChanged);
    mOutputsCount.GetValueChangedEventProvider()->PurgeListener(&mCountChanged);
    for (std::vector<SRow>* rows : {&mInputRows, &mOutputRows})
        for (SRow& row : *rows)
            row.list->GetItemSelectedEvent().PurgeListener(row.selected.get());
    // The window goes before the widgets it shows.
    Destroy();
    GetDestroyedEvent().PurgeListener(&mDestroyed);
    ClearLayout();
    SetKeyboardTarget(nullptr);
    SetContent(nullptr);
}

bool CAudioPluginIOWindow::RunModal(GUI::CWidget* parent)
{
    GUI::BackendWindow owner = 0;
    if (parent != nullptr)
    {
        owner = static_cast<GUI::BackendWindow>(parent->GetNativeWindow());
        // A parent without a native window cannot own the dialog. The caller sees the same false
        // as for a cancelled one.
        if (owner == 0)
            return false;
    }
    if (!CreateNativeWindow(owner))
        return false;
    CenterOnScreen();
    Show(true);
    DoModal();
    // Set by OnOk or OnCancel before they destroy the window, so it is settled by the time DoModal
    // returns.
    return mAccepted;
}

// The result tells whether the dialog was started, not what the user chose.
bool CAudioPluginIOWindow::OpenModal(GUI::CWidget* parent, std::function<void()> onClosed)
{
    GUI::BackendWindow owner = 0;
    if (parent != nullptr)
    {
        owner = static_cast<GUI::BackendWindow>(parent->GetNativeWindow());
        if (owner == 0)
            return false;
    }
    Show(false);
    return DoModalAsync(owner, std::move(onClosed));
}

bool CAudioPluginIOWindow::OnCreate()
{
    GUI::CWidget* content = GetContent();
    if (content == nullptr)
        return false;
    // Layout finds widgets by their position in mCreated, so what an earlier creation left must go
    // before new ones are added.
    ClearLayout();
    // The first item shows the configured count in brackets only while the value is automatic. The
    // items after it run from 0 up to the processor's count.
    auto countList = [&](CIntValue& value, int processorCount, int configured, const char* format) {
        auto& list = Make(std::make_unique<CSysParamDropDownListView>(&value));
        list.AddParamItem(value.GetValue() < 0 ? FormatIOText("Automatic (%d)", configured).c_str() : "Automatic");
        for (int k = 0; k <= processorCount; ++k)
        {
            std::string text = FormatIOText(format, k);
            // "1 Inputs" loses its last letter and becomes "1 Input", so the format has to end in
            // the plural s.
            if (k == 1)
                text.pop_back();
            list.AddParamItem(text.c_str());
        }
        return &list;
    };
    const DSP::IIOConfiguration& current = mProcessor.GetCurrentIOConfiguration();
    Make(std::make_unique<CLabelView>("Audio Inputs:"));
    mInputsCountList = countList(mInputsCount, mInputs, current.GetInputs().GetCount(), "%d Inputs");
    Make(std::make_unique<CLabelView>("Audio Outputs:"));
    mOutputsCountList = countList(mOutputsCount, mOutputs, current.GetOutputs().GetCount(), "%d Outputs");
    // The headers, rows and buttons are members and are not put in mCreated, so creating them here
    // does not shift the positions Layout relies on.
    mInputHeader.CreateInWidget(*content);
    mOutputHeader.CreateInWidget(*content);
    for (std::vector<SRow>* rows : {&mInputRows, &mOutputRows})
        for (SRow& row : *rows)
        {
            row.label->CreateInWidget(*content);
            row.list->CreateInWidget(*content);
        }
    // The box and its label must remain the last two widgets made, because Layout takes
    // mCreated.back() as the label.
    mMuteBox = &Make(std::make_unique<CSysParamCheckBoxView>(&mMute));
    Make(std::make_unique<CLabelView>("Mute unused channels"));
    mOk.CreateInWidget(*content);
    mCancel.CreateInWidget(*content);
    mOk.SetText("Ok");
    mCancel.SetText("Cancel");
    GetDefaultButtonManager().SetDefaultButton(&mOk);
    // Must be set before the calls below: UpdateChannelRows and Layout return at once without it.
    mBuilt = true;
    UpdateChannelRows();
    FillChannelLists();
    Layout();
    return true;
}

// Creates the widget in the content and keeps it in mCreated, in call order. The reference stays
// valid when the vector grows, since only the owning pointers move. The content must be set.
template <class TWidget>
TWidget& CAudioPluginIOWindow::Make(std::unique_ptr<TWidget> widget)
{
    TWidget& made = *widget;
    made.CreateInWidget(*GetContent());
    mCreated.push_back(std::move(widget));
    return made;
}

// Works from top to bottom with y as the running position, and sizes the content and the window
// last, when the final y is known.
void CAudioPluginIOWindow::Layout()
{
    GUI::CWidget* content = GetContent();
    if (!mBuilt || content == nullptr)
        return;
    // mCreated holds, in order: inputs label and list, outputs label and list, mute box and label.
    const auto place = [](GUI::CWidget& widget, int x, int y, int width, int height) {
        widget.SetFrame(Core::C2DRectangle(x, y, width, height));
    };
    int y = kIOMarginY;
    for (int line = 0; line < 2; ++line)
    {
        // Half of the difference in height centres the label on the taller list beside it.
        place(*mCreated[static_cast<std::size_t>(2 * line)], kIOMarginX, y + (kIOListHeight - kIOLineHeight) / 2,
              kIOCountLabelWidth, kIOLineHeight);
        place(*mCreated[static_cast<std::size_t>(2 * line + 1)], kIOMarginX + kIOCountLabelWidth, y, kIOCountListWidth,
              kIOListHeight);
        y += kIOListHeight + kIOSpacing;
    }
    y += 8 + kIOSpacing;

    // The channel columns: a header over rows that wrap into further columns past the maximum height.
    struct SBlock
    {
        int shown = 0;
        int columns = 0;
        int width = 0;
        int height = 0;
    };
    // Rounds the columns up. With 16 rows per column, 20 channels need (20 + 15) / 16 = 2 columns,
    // a width of 8 + 280 + 4 = 292 and a height of 16 rows. A count of 0 or below leaves the block
    // empty.
    const auto measure = [](int shown) {
        SBlock block;
        block.shown = shown;
        if (shown <= 0)
            return block;
        const int perColumn = IORowsPerColumn();
        block.columns = (shown + perColumn - 1) / perColumn;
        block.width = 2 * kIOListMargin + block.columns * kIORowWidth + (block.columns - 1) * kIOSpacing;
        block.height = kIOLineHeight + 2 * kIOListMargin + std::min(shown, perColumn) * kIOListHeight;
        return block;
    };
    // An automatic count is negative and so gives no block. The upper bound covers a map that asks
    // for more channels than the processor has rows for.
    const SBlock inputs = measure(std::min(mMap.GetInputsCount(), mInputs));
    const SBlock outputs = measure(std::min(mMap.GetOutputsCount(), mOutputs));
    const int channelsWidth = inputs.width + outputs.width + (inputs.width > 0 && outputs.width > 0 ? kIOSpacing : 0);
    // The widest of three lines decides: the counts, the channel blocks or the two buttons. The
    // count line needs 30 + 120 + 140 = 290; one column on each side needs 30 + 148 + 4 + 148 =
    // 330.
    const int contentWidth =
        std::max({2 * kIOMarginX + kIOCountLabelWidth + kIOCountListWidth, 2 * kIOMarginX + channelsWidth,
                  2 * kIOMarginX + 2 * GUI::Widgets::CButton::kDefaultWidth + 5});
    // Centres the two blocks as one group. placeBlock moves x on past the block it has placed, so
    // the inputs have to be placed before the outputs.
    int x = (contentWidth - channelsWidth) / 2;
    const auto placeBlock = [&](const SBlock& block, CLabelView& header, std::vector<SRow>& rows) {
        if (block.shown <= 0)
            return;
        place(header, x, y, block.width, kIOLineHeight);
        const int perColumn = IORowsPerColumn();
        for (int k = 0; k < block.shown && k < static_cast<int>(rows.size()); ++k)
        {
            // Rows fill a column downwards before the next one starts: with 16 per column, row 17
            // lands in column 1 at position 1.
            const int column = k / perColumn;
            const int rowX = x + kIOListMargin + column * (kIORowWidth + kIOSpacing);
            const int rowY = y + kIOLineHeight + kIOListMargin + (k % perColumn) * kIOListHeight;
            SRow& row = rows[static_cast<std::size_t>(k)];
            place(*row.label, rowX, rowY + (kIOListHeight - kIOLineHeight) / 2, kIORowLabelWidth, kIOLineHeight);
            place(*row.list, rowX + kIORowLabelWidth + kIORowSpacing, rowY,
                  kIORowWidth - kIORowLabelWidth - kIORowSpacing, kIOListHeight);
        }
        x += block.width + kIOSpacing;
    };
    placeBlock(inputs, mInputHeader, mInputRows);
    placeBlock(outputs, mOutputHeader, mOutputRows);
    // Both blocks start at the same y, so the taller one decides where the mute line goes.
    const int channelsHeight = std::max(inputs.height, outputs.height);
    if (channelsHeight > 0)
        y += channelsHeight + kIOSpacing;

    place(*mMuteBox, kIOMarginX, y, kIOCheckBoxSide, kIOCheckBoxSide);
    place(*mCreated.back(), kIOMarginX + kIOCheckBoxSide + 5, y + (kIOCheckBoxSide - kIOLineHeight) / 2, 200,
          kIOLineHeight);
    y += kIOCheckBoxSide + kIOSpacing + 4 + kIOSpacing;

    const int buttonWidth = GUI::Widgets::CButton::kDefaultWidth;
    const int buttonHeight = GUI::Widgets::CButton::kDefaultHeight;
    // Placed from the right margin: Cancel at the edge, Ok to its left with a gap of 5.
    place(mCancel, contentWidth - kIOMarginX - buttonWidth, y, buttonWidth, buttonHeight);
    place(mOk, contentWidth - kIOMarginX - 2 * buttonWidth - 5, y, buttonWidth, buttonHeight);
    y += buttonHeight + kIOMarginY;
    content->SetSize(Core::C2DSize(contentWidth, y));
    SetSize(content->GetSize());
}

// Shows the first rows up to the map's count and hides the rest. With an automatic count of -1 no
// index is below it, so all rows and both headers are hidden. The map itself is not changed.
void CAudioPluginIOWindow::UpdateChannelRows()
{
    if (!mBuilt)
        return;
    const int inputs = mMap.GetInputsCount();
    const int outputs = mMap.GetOutputsCount();
    mInputHeader.Show(inputs > 0);
    mOutputHeader.Show(outputs > 0);
    for (int k = 0; k < static_cast<int>(mInputRows.size()); ++k)
    {
        mInputRows[static_cast<std::size_t>(k)].label->Show(k < inputs);
        mInputRows[static_cast<std::size_t>(k)].list->Show(k < inputs);
    }
    for (int k = 0; k < static_cast<int>(mOutputRows.size()); ++k)
    {
        mOutputRows[static_cast<std::size_t>(k)].label->Show(k < outputs);
        mOutputRows[static_cast<std::size_t>(k)].list->Show(k < outputs);
    }
}

void CAudioPluginIOWindow::FillChannelLists()
{
    // While this is set OnChannelSelected returns at once, so selecting items here cannot write
    // back into the map.
    mFilling = true;
    const auto fill = [](std::vector<SRow>& rows, int channels, auto channelOf) {
        for (int k = 0; k < static_cast<int>(rows.size()); ++k)
        {
            CDropDownList& list = *rows[static_cast<std::size_t>(k)].list;
            list.RemoveAllItems();
            list.AddItem("None");
            for (int j = 1; j <= channels; ++j)
                list.AddItem(FormatIOText("Channel %d", j).c_str());
            // Item 0 is "None", so channel -1 gives item 0 and channel 2 gives item 3, "Channel
            // 3". A channel past the end of the list is shown as "None", while the map keeps its
            // value.
            const int item = channelOf(k) + 1;
            list.SelectItem(item < list.GetItemsCount() ? item : 0);
        }
    };
    fill(mInputRows, mInputChannels, [this](int k) { return mMap.GetInputChannel(k); });
    fill(mOutputRows, mOutputChannels, [this](int k) { return mMap.GetOutputChannel(k); });
    mFilling = false;
}

// Serves both counts. The rows are shown or hidden first, then refilled from the map, and the
// window is sized again for the new number.
void CAudioPluginIOWindow::OnCountChanged()
{
    UpdateChannelRows();
    FillChannelLists();
    Layout();
}

void CAudioPluginIOWindow::OnChannelSelected(bool input, int row)
{
    if (mFilling)
        return;
    std::vector<SRow>& rows = input ? mInputRows : mOutputRows;
    // Reverses the offset used in FillChannelLists: "None" becomes -1 and "Channel 3" becomes
    // channel 2.
    const int channel = rows[static_cast<std::size_t>(row)].list->GetSelectedItem() - 1;
    if (input)
        mMap.SetInputChannel(row, channel);
    else
        mMap.SetOutputChannel(row, channel);
}

void CAudioPluginIOWindow::OnOk()
{
    mAccepted = true;
    Destroy();
}

// Differs from OnOk only in the flag. Choices already written to the map are not taken back, so
// the caller has to go by the result.
void CAudioPluginIOWindow::OnCancel()
{
    mAccepted = false;
    Destroy();
}

void CAudioPluginIOWindow::OnDestroyed()
{
    ClearLayout();
}

// The raw pointers refer to widgets owned by mCreated and are cleared before those are freed. The
// member rows, headers and buttons stay. Calling it again on an empty layout does nothing, which
// the destructor relies on.
void CAudioPluginIOWindow::ClearLayout()
{
    mBuilt = false;
    mInputsCountList = nullptr;
    mOutputsCountList = nullptr;
    mMuteBox = nullptr;
    mCreated.clear();
}

// The row must be a valid index, as it is not checked. Before the window is built, or after its
// layout is cleared, the answer is false whatever the row's own state.
bool CAudioPluginIOWindow::IsInputRowShown(int row) const
{
    return mBuilt && mInputRows[static_cast<std::size_t>(row)].list->IsShown();
}

bool CAudioPluginIOWindow::IsOutputRowShown(int row) const
{
    return mBuilt && mOutputRows[static_cast<std::size_t>(row)].list->IsShown();
}

bool CAudioPluginIOWindow::IsInputHeaderShown() const
{
    return mBuilt && mInputHeader.IsShown();
}

bool CAudioPluginIOWindow::IsOutputHeaderShown() const
{
    return mBuilt && mOutputHeader.IsShown();
}

// Claims only Enter; closing on Escape is switched on separately in the constructor.
bool CAudioPluginIOWindow::CKeys::HandlesKey(GUI::IKeyEvent& event)
{
    return event.GetKey() == GUI::Keys::kVirtualKeyEnter;
}

void CAudioPluginIOWindow::CKeys::OnKeyDown(GUI::IKeyEvent&)
{
    // OnCreate makes Ok the default button, so Enter confirms the dialog. The button may be null
    // once the manager has been emptied.
    if (GUI::IButton* button = mWindow.GetDefaultButtonManager().GetDefaultButton())
        button->Click();
}

void CAudioPluginIOWindow::CContent::OnDraw(Graphics::IDrawSurface& surface)
{
    GUI::Widgets::ControlPainter::PaintWindowBackground(surface, GetBounds());
}

} // namespace Velmor::Audio::PluginHost
