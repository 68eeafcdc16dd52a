/*
 * Builds a modal window with up to three tabbed pages: general options, and a table of MIDI CC
 * settings each for inputs and outputs. Each page lays itself out once, when OnCreate adds it to
 * the tabs, and owns the parameter objects its widgets edit. Edits go straight to the borrowed
 * settings and values; Ok and Cancel only record the answer that RunModal returns. Listeners and
 * widgets refer to one another by plain pointers, so the order of removal in the destructors
 * matters.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CPluginSettingsDialog.h"

#include "Velmor/Audio/Plugin/SkinGUI/MenuActions.h"

#include "Velmor/Audio/Plugin/MIDIControl/IConstMIDICCMessage.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/Views/Widgets/ControlPainter.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/System/Files/CFilePath.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Velmor::Audio::Plugin
{

namespace
{
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::IConstParamInfo;
using GUI::Widgets::CSysParamCheckBoxView;
using GUI::Widgets::CSysParamDropDownListView;
using GUI::Widgets::CSysParamTextEditBoxView;

using CBoolParam = DataModel::TCaptureValueWrapper<CBoolValue, IConstParamInfo, CParamInfo, bool, bool,
                                                   Core::TIConstValue<bool>, Core::TIValue<bool>>;
using CRealParam = DataModel::TCaptureValueWrapper<CRealValue, IConstParamInfo, CParamInfo, double, double,
                                                   Core::TIConstValue<double>, Core::TIValue<double>>;

// Returns the pointer it was given, so a new parameter can be filled and handed to its owner in
// one expression. It does not take ownership.
template <class TParam>
TParam* WithInfo(TParam* param, EParamType type, double min, double max, double defaultValue)
{
    CParamInfo& info = param->GetInfoForChange();
    info.SetMinValue(min);
    info.SetMaxValue(max);
    info.SetDefaultValue(defaultValue);
    info.SetType(type);
    return param;
}

// The value's change event is passed on, so that the check box follows changes made elsewhere. The
// caller takes the new object over.
CBoolParam* MakeFlagParam(CBoolValue& value)
{
    return WithInfo(new CBoolParam(&value, &Core::TIConstValue<bool>::GetValue, &Core::TIValue<bool>::SetValue,
                                   value.GetValueChangedEventProvider()),
                    EParamType::Boolean, 0, 1, 0);
}

constexpr int kMarginX = 15;
constexpr int kLineHeight = 20;
constexpr int kScrollBar = GUI::Widgets::ControlPainter::kScrollBarWidth;

} // namespace

// ---------------------------------------------------------------------------------------------

CSettingsPage::CSettingsPage()
{
    SetContent(&mBackground, false);
}

CSettingsPage::~CSettingsPage()
{
    ClearLayout();
    // Lets the base class forget mBackground before that member is destroyed.
    SetContent(nullptr, false);
}

void CSettingsPage::ClearLayout()
{
    // The widgets point to the parameters, so they have to go first.
    mWidgets.clear();
    mParams.clear();
}

void CSettingsPage::FitBackground(int width, int height)
{
    // At least the visible part, so that the page is one surface.
    const Core::C2DRectangle visible = GetClipRect();
    // A layout 300 high in a visible area of 400 gets 400; one of 900 keeps 900 and is scrolled.
    mBackground.SetSize(Core::C2DSize(std::max<double>(width, visible.GetWidth()), std::max<double>(height, visible.GetHeight())));
}

// The unit chooses the format: null shows a whole number, an empty text shows the parameter's own
// text, and anything else shows that text followed by the unit.
CSysParamTextEditBoxView& CSettingsPage::NumberBox(DataModel::Controls::IParamObject& param, int x, int y, int width,
                                                   const char* unit)
{
    auto& box = Place(std::make_unique<CSysParamTextEditBoxView>(&param), x, y, width, 20);
    auto& converter = box.GetBox().GetControl().GetConverter();
    if (unit == nullptr)
    {
        converter.SetFormat("%.0f");
        converter.SetContent("{value}");
    }
    else
        converter.SetContent(*unit != '\0' ? "{text_value} {unit}" : "{text_value}");
    // The box has to form its text again, because the converter was changed after it was made.
    box.GetBox().GetControl().Update();
    return box;
}

// Each column starts at a fixed distance from the one before. From x = 175 an output table has
// automation at 175, MIDI at 233, channel at 288, number at 353, learn at 403, curve at 478,
// minimum at 560 and maximum at 640. An input table has no automation column, so the rest stand 58
// further left. Header and rows both use these values and so stay aligned.
CSettingsPage::SColumns::SColumns(int x, bool output)
{
    automation = x;
    midi = output ? automation + 58 : automation;
    channel = midi + 55;
    number = channel + 65;
    learn = number + 50;
    curve = learn + 75;
    min = curve + 82;
    max = min + 80;
}

void CSettingsPage::AddSettingHeader(const SColumns& columns, int y, bool output)
{
    // Two lines, 16 apart, for each column. The learn column gets none, since its buttons carry
    // their own title.
    auto header = [&](int x, const char* first, const char* second, int width) {
        Label(first, x, y, width, true);
        Label(second, x, y + kLineHeight - 4, width, true);
    };
    if (output)
        header(columns.automation, "Enable", "Autom.", 50);
    header(columns.midi, "Enable", "MIDI", 50);
    header(columns.channel, "Channel", output ? "(1-16)" : "(0-16)", 62);
    header(columns.number, "CC", "(0-127)", 55);
    header(columns.curve, "Control", "Response", 72);
    header(columns.min, "Control", "Min", 70);
    header(columns.max, "Control", "Max", 70);
}

CSysParamDropDownListView& CSettingsPage::CurveList(DataModel::Controls::IParamObject& param, int x, int y, bool output)
{
    CSysParamDropDownListView& list = Place(std::make_unique<CSysParamDropDownListView>(&param), x, y, 72, 22);
    // Adds 13 items, matching the 0 to 12 that CMIDICCSettingParams divides by. For outputs just
    // the labels are reversed; the position still selects the curve of the same number.
    for (int item = 0; item <= 12; ++item)
        list.AddParamItem(GetResponseListItem(item, output));
    return list;
}

// Returns the editable widgets of the row from left to right, so that the caller can enable or
// disable them together. The learn button is also handed out through the reference.
std::vector<GUI::CWidget*> CSettingsPage::AddSettingRow(CMIDICCSettingParams& params, const SColumns& columns, int y,
                                                        CSysParamCheckBoxView*& learn)
{
    std::vector<GUI::CWidget*> row;
    if (params.GetAutomation() != nullptr)
        row.push_back(&Place(std::make_unique<CSysParamCheckBoxView>(params.GetAutomation()), columns.automation, y, 22, 22));
    row.push_back(&Place(std::make_unique<CSysParamCheckBoxView>(&params.GetMIDI()), columns.midi, y, 22, 22));
    row.push_back(&NumberBox(params.GetChannel(), columns.channel, y, 30));
    row.push_back(&NumberBox(params.GetNumber(), columns.number, y, 30));
    learn = &Place(std::make_unique<CSysParamCheckBoxView>(&params.GetLearn()), columns.learn, y - 2, 60, 25);
    learn->SetTitle("Learn");
    learn->SetPushButtonStyle(true);
    row.push_back(learn);
    row.push_back(&CurveList(params.GetCurveList(), columns.curve, y, params.IsOutput()));
    // Both limits are copies of one parameter's info, so the unit of the minimum serves for both.
    // A missing unit is passed as an empty text below, because null would make NumberBox round the
    // limits to whole numbers.
    const char* unit = params.GetMin().GetInfo().GetUnit();
    row.push_back(&NumberBox(params.GetMin(), columns.min, y, 70, unit != nullptr ? unit : ""));
    row.push_back(&NumberBox(params.GetMax(), columns.max, y, 70, unit != nullptr ? unit : ""));
    return row;
}

GUI::Widgets::CLabelView& CSettingsPage::Label(const std::string& text, int x, int y, int width, bool bold)
{
    return Place(std::make_unique<GUI::Widgets::CLabelView>(text, bold), x, y, width, kLineHeight);
}

void CSettingsPage::CBackground::OnDraw(Graphics::IDrawSurface& surface)
{
    GUI::Widgets::ControlPainter::PaintWindowBackground(surface, GetBounds());
}

// ---------------------------------------------------------------------------------------------

CGeneralSettingsPane::CGeneralSettingsPane(DataModel::CCaptureText& skinPath, CBoolValue* useGlobalSkin,
                                           CRealValue* refreshRate)
    : mSkinPath(skinPath), mUseGlobalSkin(useGlobalSkin), mRefreshRate(refreshRate), mPathBox(skinPath, nullptr)
{
    if (mUseGlobalSkin != nullptr)
        mUseGlobalSkin->GetValueChangedEventProvider()->AddListener(mFollowCommand);
}

CGeneralSettingsPane::~CGeneralSettingsPane()
{
    if (mUseGlobalSkin != nullptr)
        mUseGlobalSkin->GetValueChangedEventProvider()->PurgeListener(&mFollowCommand);
    // Has to happen while the button still exists, as ClearLayout below drops the widgets.
    if (mBrowse != nullptr)
        mBrowse->GetPushedEvent().PurgeListener(&mBrowseCommand);
    ClearLayout();
}

// Places the parts from top to bottom with y as the running position, leaving out those whose
// value was not given. With the global skin box, for example, the next part starts at 5 + 22 + 5 =
// 32.
void CGeneralSettingsPane::BuildLayout()
{
    // The dialog calls this at each creation of its window; the widgets of the first call are
    // kept.
    if (mBuilt)
        return;
    mBuilt = true;
    int y = 5;
    if (mUseGlobalSkin != nullptr)
    {
        mParams.emplace_back(MakeFlagParam(*mUseGlobalSkin));
        mUseGlobalBox = &Place(std::make_unique<CSysParamCheckBoxView>(mParams.back().get()), kMarginX, y, 200, 22);
        mUseGlobalBox->SetTitle("Use global skin");
        y += 22 + 5;
    }
    if (mShowSkin)
    {
        Label("Skin file path:", kMarginX, y, 200);
        y += kLineHeight;
        mPathView = &Place(std::make_unique<GUI::Widgets::CTextEditBoxView>(mPathBox), kMarginX, y, 500, 20);
        mBrowse = &Place(std::make_unique<GUI::Widgets::CButton>(), kMarginX + 500 + 10, y - 2,
                         GUI::Widgets::CButton::kDefaultWidth, GUI::Widgets::CButton::kDefaultHeight);
        mBrowse->SetText("Browse...");
        mBrowse->GetPushedEvent().AddListener(mBrowseCommand);
        y += GUI::Widgets::CButton::kDefaultHeight + 5;
        // The listener hears only later changes, so the first state is set here.
        FollowUseGlobalSkin();
    }
    if (mRefreshRate != nullptr)
    {
        auto* rate = WithInfo(new CRealParam(mRefreshRate, &Core::TIConstValue<double>::GetValue,
                                             &Core::TIValue<double>::SetValue),
                              EParamType::Real, 1, 500, 20);
        mParams.emplace_back(rate);
        Label("Output data refresh rate:", kMarginX, y, 170);
        // Without a unit the box shows whole numbers, so a rate of 29.6 reads as 30. "Hz" is
        // therefore a label of its own beside it.
        mRateBox = &NumberBox(*rate, kMarginX + 175, y, 35);
        Label("Hz", kMarginX + 175 + 35 + 5, y, 30);
        y += kLineHeight + 5;
    }
    // The width asked for is two scroll bars less than the page, so it still fits when a vertical
    // bar takes its share.
    FitBackground(kSettingsPageSize.GetWidth() - 2 * kScrollBar, y + 5);
}

// Without a global flag the path is always the pane's own to edit. The widgets are null until the
// layout is built, and stay so when the skin part is not shown.
void CGeneralSettingsPane::FollowUseGlobalSkin()
{
    // The path is the global skin's while that is used.
    const bool own = mUseGlobalSkin == nullptr || !mUseGlobalSkin->GetValue();
    if (mPathView != nullptr)
        mPathView->SetEnabled(own);
    if (mBrowse != nullptr)
        mBrowse->SetEnabled(own);
}

// Returns at once; the choice arrives later in the callback. That holds a weak reference to mLife,
// so a pane destroyed in the meantime is noticed before any member is touched.
void CGeneralSettingsPane::Browse()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetFileTypes("Skin Files (*.xml)", "*.xml");
    const char* current = mSkinPath.GetValue();
    // The dialog starts at the current path only if that is an existing file; an empty path, a
    // missing file or a folder leaves it at its default.
    if (current != nullptr && *current != '\0' && System::CFilePath::Exists(current) &&
        !System::CFilePath::IsFolder(current))
        dialog.SetInitialFile(current);
    // Over the settings dialog, which holds this pane: nothing arrives once it went.
    dialog.DoModalAsync(0, [this, life = std::weak_ptr<char>(mLife)](bool chosen, const std::string& path) {
        // A cancelled choice leaves the path as it was.
        if (life.expired() || !chosen)
            return;
        mSkinPath.SetValue(path.c_str());
        mPathBox.InvalidateAll();
        if (mPathView != nullptr)
            mPathView->InvalidateAll();
    });
}

// ---------------------------------------------------------------------------------------------

CMIDICCSettingsPane::CMIDICCSettingsPane(IConstMIDICCMessage& messages, IPluginGUIConnections::IParams* params,
                                         CCSettings& settings, CBoolValue* useGlobal)
    : mMessages(messages), mParamsList(params), mSettings(settings), mUseGlobal(useGlobal)
{
    SetHorizontalLineScroll(5);
    SetVerticalLineScroll(20);
    if (mUseGlobal != nullptr)
        mUseGlobal->GetValueChangedEventProvider()->AddListener(mFollowCommand);
}

CMIDICCSettingsPane::~CMIDICCSettingsPane()
{
    if (mUseGlobal != nullptr)
        mUseGlobal->GetValueChangedEventProvider()->PurgeListener(&mFollowCommand);
    // The rows own both the learners and the listeners, so each pair is separated before either is
    // freed.
    for (SRow& row : mRows)
        row.params->GetLearner().GetEnabledChangedEventProvider()->PurgeListener(row.learnListener.get());
    // Before the rows, because the widgets of the table edit parameters that belong to them.
    ClearLayout();
    mRows.clear();
}

// Builds the flag, the header, the "All Parameters" line and then one line for each setting.
// SetOutput must have been called before, since the columns, the channel range and the curve
// labels are fixed here.
void CMIDICCSettingsPane::BuildLayout()
{
    if (mBuilt)
        return;
    mBuilt = true;
    const SColumns columns(175, mOutput);
    int y = 5;
    if (mUseGlobal != nullptr)
    {
        mParams.emplace_back(MakeFlagParam(*mUseGlobal));
        mUseGlobalBox = &Place(std::make_unique<CSysParamCheckBoxView>(mParams.back().get()), kMarginX, y, 200, 22);
        mUseGlobalBox->SetTitle("Use global setting");
        y += 22 + 15;
    }
    Label("Parameter Name", kMarginX, y, 150, true);
    AddSettingHeader(columns, y, mOutput);
    y += 2 * kLineHeight;

    // "All Parameters ": each control writes its column into every row.
    using CAllFlag = DataModel::TCaptureValueWrapper<CMIDICCSettingsPane, IConstParamInfo, CParamInfo, bool, bool>;
    using CAllInt = DataModel::TCaptureValueWrapper<CMIDICCSettingsPane, IConstParamInfo, CParamInfo, int, int>;
    using CAllReal = DataModel::TCaptureValueWrapper<CMIDICCSettingsPane, IConstParamInfo, CParamInfo, double, double>;
    // Starts at the lowest channel allowed, the same as the default given to its control below.
    mAll.channel = mOutput ? 1 : 0;
    Label("All Parameters ", kMarginX, y, 150);
    if (mOutput)
    {
        mParams.emplace_back(WithInfo(new CAllFlag(this, &CMIDICCSettingsPane::GetAllAutomation,
                                                   &CMIDICCSettingsPane::SetAllAutomation),
                                      EParamType::Boolean, 0, 1, 0));
        mTable.push_back(&Place(std::make_unique<CSysParamCheckBoxView>(mParams.back().get()), columns.automation, y, 22, 22));
    }
    mParams.emplace_back(WithInfo(new CAllFlag(this, &CMIDICCSettingsPane::GetAllMIDI, &CMIDICCSettingsPane::SetAllMIDI),
                                  EParamType::Boolean, 0, 1, 0));
    mAllMIDI = &Place(std::make_unique<CSysParamCheckBoxView>(mParams.back().get()), columns.midi, y, 22, 22);
    mTable.push_back(mAllMIDI);
    mParams.emplace_back(WithInfo(new CAllInt(this, &CMIDICCSettingsPane::GetAllChannel, &CMIDICCSettingsPane::SetAllChannel),
                                  EParamType::Integer, mOutput ? 1 : 0, 16, mOutput ? 1 : 0));
    mTable.push_back(&NumberBox(*mParams.back(), columns.channel, y, 30));
    mParams.emplace_back(WithInfo(new CAllReal(this, &CMIDICCSettingsPane::GetAllCurve, &CMIDICCSettingsPane::SetAllCurve),
                                  EParamType::Real, 0, 1, 0.5));
    mAllCurve = &CurveList(*mParams.back(), columns.curve, y, mOutput);
    mTable.push_back(mAllCurve);
    y += kRowHeight;

    // Settings and parameters are paired by index, so the shorter list decides: 8 settings with 5
    // parameters give 5 rows. No parameter list gives none.
    const int count = std::min(mSettings.GetCount(), mParamsList != nullptr ? mParamsList->GetCount() : 0);
    // A negative count must not reach the cast, where it would become a huge size.
    mRows.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        const IConstParamInfo& info = mParamsList->GetItem(i).GetInfo();
        SRow row;
        row.params = std::make_unique<CMIDICCSettingParams>(mSettings.GetItem(i), mMessages, &info, mOutput);
        CMIDICCSettingParams& params = *row.params;
        Label(info.GetName() != nullptr ? info.GetName() : "", kMarginX, y, 155);
        for (GUI::CWidget* widget : AddSettingRow(params, columns, y, row.learn))
            mTable.push_back(widget);
        // The listener remembers the index and not the address of the row, which is a local that
        // is moved into mRows below. The listener itself lies on the heap, so the pointer
        // registered with the learner stays valid through that move.
        const std::size_t index = mRows.size();
        row.learnListener = std::make_unique<CFunctionCommand>([this, index] { OnLearnChanged(index); });
        params.GetLearner().GetEnabledChangedEventProvider()->AddListener(row.learnListener.get());
        mRows.push_back(std::move(row));
        y += kRowHeight;
    }
    // The last column is given 80: outputs need 640 + 80 = 720, inputs 582 + 80 = 662.
    FitBackground(columns.max + 80, y + 5);
    // Sets the first state, now that mTable holds all the widgets it has to switch.
    FollowUseGlobal();
}

// Called when the learner of any row is switched on or off. If row 0 is learning and row 2 is
// switched on, the loop switches row 0 off; a row that stops by itself changes nothing in the
// others.
void CMIDICCSettingsPane::OnLearnChanged(std::size_t row)
{
    // One row learns at a time: switching one on switches the others off.
    if (mExcluding || !mRows[row].params->GetLearner().IsEnabled())
        return;
    // Switching the others off raises their events, which come back into this method; the flag
    // ends those calls at once.
    mExcluding = true;
    for (std::size_t other = 0; other < mRows.size(); ++other)
        if (other != row)
            mRows[other].params->GetLearner().SetEnabled(false);
    mExcluding = false;
}

void CMIDICCSettingsPane::FollowUseGlobal()
{
    // The values stay; they only cannot be edited while the global ones are used.
    const bool own = mUseGlobal == nullptr || !mUseGlobal->GetValue();
    // The box for the global setting is not in mTable, so it stays usable and the user can switch
    // back.
    for (GUI::CWidget* widget : mTable)
        widget->SetEnabled(own);
}

void CMIDICCSettingsPane::SetAllAutomation(bool on)
{
    mAll.automation = on;
    // Both limits are needed: there may be more settings than rows, and there are no rows before
    // the layout is built. The write goes to the setting itself, whose changed event then updates
    // the control of the row.
    for (int i = 0; i < mSettings.GetCount() && i < static_cast<int>(mRows.size()); ++i)
        mSettings.GetItem(i).SetAutomationEnabled(on);
}

void CMIDICCSettingsPane::SetAllMIDI(bool on)
{
    mAll.midi = on;
    for (int i = 0; i < mSettings.GetCount() && i < static_cast<int>(mRows.size()); ++i)
        mSettings.GetItem(i).SetMIDIEnabled(on);
}

void CMIDICCSettingsPane::SetAllChannel(int channel)
{
    // Limited as in the rows, so 0 becomes 1 for outputs and stays 0 for inputs; the limited value
    // is what mAll keeps.
    mAll.channel = std::clamp(channel, mOutput ? 1 : 0, 16);
    for (int i = 0; i < mSettings.GetCount() && i < static_cast<int>(mRows.size()); ++i)
        mSettings.GetItem(i).SetChannel(mAll.channel);
}

void CMIDICCSettingsPane::SetAllCurve(double position)
{
    // NaN and infinities are dropped before mAll changes, so the last good position stays.
    if (!std::isfinite(position))
        return;
    mAll.curve = std::clamp(position, 0.0, 1.0);
    // Goes through the parameter of each row, which turns the position into a curve: 0.5 selects
    // curve 6 everywhere.
    for (SRow& row : mRows)
        row.params->GetCurveList().SetValue(mAll.curve);
}

// ---------------------------------------------------------------------------------------------

CPluginSettingsDialog::CPluginSettingsDialog(const GUI::CGUIContext& context, IConstMIDICCMessage& messages,
                                             DataModel::CCaptureText& skinPath,
                                             IPluginGUIConnections::IParams* inputParams, CCSettings& inputSettings,
                                             IPluginGUIConnections::IParams* outputParams, CCSettings& outputSettings,
                                             CRealValue* refreshRate, CBoolValue* useGlobalSkin,
                                             CBoolValue* inputUseGlobal, CBoolValue* outputUseGlobal)
    : GUI::Widgets::CStyledWindow(context),
      mGeneral(skinPath, useGlobalSkin, refreshRate),
      mInputs(messages, inputParams, inputSettings, inputUseGlobal),
      mOutputs(messages, outputParams, outputSettings, outputUseGlobal)
{
    // Must come before the window is created, because the page reads the flag when it builds its
    // layout.
    mOutputs.SetOutput(true);
    SetCloseOnEscape(true);
    SetContent(&mContent);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
    // The commands are made in OnCreate, so they are null if the window was never created.
    if (mOkCommand)
        mOk.GetPushedEvent().PurgeListener(mOkCommand.get());
    if (mCancelCommand)
        mCancel.GetPushedEvent().PurgeListener(mCancelCommand.get());
    // The window goes before the widgets it shows.
    Destroy();
    // The pages and the content are members, so the tabs and the window let go of them before they
    // are destroyed.
    mTabs.RemoveAllTabs();
    SetContent(nullptr);
}

// Can run again for a new window: the tabs are emptied and refilled, while the pages keep their
// layout and the button commands are made and registered only once.
bool CPluginSettingsDialog::OnCreate()
{
    GUI::CWidget* content = GetContent();
    if (content == nullptr)
        return false;
    constexpr int kMargin = 4;
    mTabs.CreateInWidget(*content);
    mTabs.SetFrame(Core::C2DRectangle(kMargin, kMargin, kSettingsTabsSize.GetWidth(), kSettingsTabsSize.GetHeight()));
    mTabs.RemoveAllTabs();
    auto add = [&](CSettingsPage& page, const char* label) {
        mTabs.AddTab(page, label);
        // The size comes before the layout, because FitBackground measures the visible part of the
        // page.
        page.SetSize(kSettingsPageSize);
        page.BuildLayout();
    };
    if (mGeneral.IsShown())
        add(mGeneral, "General");
    // A page without settings gets no tab.
    if (mInputs.GetSettingsCount() > 0)
        add(mInputs, "Control Input");
    if (mOutputs.GetSettingsCount() > 0)
        add(mOutputs, "Control Output");
    mOk.CreateInWidget(*content);
    mCancel.CreateInWidget(*content);
    mOk.SetText("Ok");
    mCancel.SetText("Cancel");
    // The buttons stand below the tabs, aligned to the right. With tabs 700 wide and buttons 80
    // wide, right is 4 + 700 - 2 = 702, so Cancel starts at 622 and Ok, with a gap of 5, at 537.
    const int buttonsY = kMargin + kSettingsTabsSize.GetHeight() + kMargin + 2;
    const int right = kMargin + kSettingsTabsSize.GetWidth() - 2;
    const int width = GUI::Widgets::CButton::kDefaultWidth;
    const int height = GUI::Widgets::CButton::kDefaultHeight;
    mCancel.SetFrame(Core::C2DRectangle(right - width, buttonsY, width, height));
    mOk.SetFrame(Core::C2DRectangle(right - 2 * width - 5, buttonsY, width, height));
    content->SetSize(Core::C2DSize(kSettingsTabsSize.GetWidth() + 2 * kMargin, buttonsY + height + 2 + kMargin));
    SetSize(content->GetSize());
    if (!mOkCommand)
    {
        mOkCommand = std::make_unique<Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnOk);
        mOk.GetPushedEvent().AddListener(mOkCommand.get());
    }
    if (!mCancelCommand)
    {
        mCancelCommand = std::make_unique<Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnCancel);
        mCancel.GetPushedEvent().AddListener(mCancelCommand.get());
    }
    return true;
}

// The index counts the general page as 0 even when it is hidden. Then 1 selects tab 0 and 2
// selects tab 1, while 0 stays the first tab. A negative index is ignored.
void CPluginSettingsDialog::SelectTab(int index)
{
    if (index < 0)
        return;
    const bool generalHidden = !mGeneral.IsShown();
    mTabs.SelectTab(generalHidden && index != 0 ? index - 1 : index);
}

bool CPluginSettingsDialog::RunModal()
{
    // Reset for each run, so that a window closed in another way than by Ok, such as by Escape,
    // returns false.
    mAccepted = false;
    DoModal();
    return mAccepted;
}

void CPluginSettingsDialog::OnOk()
{
    mAccepted = true;
    // Runs inside the pushed event of the button, so the close is posted and the window is
    // destroyed after the event has ended. If the post is refused, the window is closed directly.
    if (!GetThreadInvoker().Post(&mCloseCommand, false))
        Close();
}

void CPluginSettingsDialog::OnCancel()
{
    // Only the answer differs from Ok; values already edited are not put back here.
    mAccepted = false;
    if (!GetThreadInvoker().Post(&mCloseCommand, false))
        Close();
}

void CPluginSettingsDialog::Close()
{
    Destroy();
}

bool CPluginSettingsDialog::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    const bool version = stream.WriteInt("v", 0);
    // Each write is made before the results are joined, so the tab is written even if the version
    // fails. The cast is there because the selected tab is read through a const method.
    const bool tab = stream.WriteInt("tab", const_cast<GUI::Widgets::CTabWidget&>(mTabs).GetSelectedTab());
    return version && tab;
}

bool CPluginSettingsDialog::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    int version = 0;
    int tab = 0;
    // Both numbers must be present, or the selected tab is left alone; the value of the version is
    // not examined.
    if (!stream.ReadInt("v", version) || !stream.ReadInt("tab", tab))
        return false;
    // The number was read from the tab widget when saved, so it goes back to it directly, without
    // the shift that SelectTab of this class makes for a hidden general page.
    mTabs.SelectTab(tab);
    return true;
}

void CPluginSettingsDialog::CContent::OnDraw(Graphics::IDrawSurface& surface)
{
    GUI::Widgets::ControlPainter::PaintWindowBackground(surface, GetBounds());
}

} // namespace Velmor::Audio::Plugin
