#pragma once

#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Velmor/Audio/Plugin/SkinGUI/CMIDICCSettingParams.h"
#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/Views/Widgets/CButton.h"
#include "Velmor/Views/Widgets/CScrollablePane.h"
#include "Velmor/Views/Widgets/CTabWidget.h"
#include "Velmor/Views/Widgets/CTextEditBox.h"
#include "Velmor/Views/Widgets/SmallWindows.h"
#include "Velmor/Views/Widgets/SystemParamWidgetViews.h"
#include "Velmor/Serialization/ISerializable.h"

#include <memory>
#include <vector>

namespace Velmor::DataModel
{
class CCaptureText;
}

namespace Velmor::Audio::Plugin
{

class IConstMIDICCMessage;
class IMIDICCSetting;

/** The settings window's fixed sizes: the tab view, and each page in it. */
inline constexpr Core::C2DSize kSettingsTabsSize{710, 540};
inline constexpr Core::C2DSize kSettingsPageSize{695, 510};

using CBoolValue = Core::TValue<bool, Core::CEventProvider>;
using CRealValue = Core::TValue<double, Core::CEventProvider>;
using CCSettings = Containers::IVector<IMIDICCSetting>;

/** A page of the settings window: a scroll pane over a background holding its widgets. */
class CSettingsPage : public GUI::Widgets::CScrollablePane
{
public:
    CSettingsPage();
    ~CSettingsPage() override;
    /** Builds the widgets in the created page (once). */
    virtual void BuildLayout() = 0;
    GUI::CWidget& GetBackground() { return mBackground; }

    /** Where the columns of a settings row lie, from x on. */
    struct SColumns
    {
        SColumns(int x, bool output);
        int automation, midi, channel, number, learn, curve, min, max;
    };

protected:
    /** The two bold header lines of the setting columns, y on top. */
    void AddSettingHeader(const SColumns& columns, int y, bool output);
    /** The widgets of one setting row: check boxes, channel and number boxes, the "Learn" switch,
        the response list and the minimum and maximum boxes; answers them, learn set to the switch. */
    std::vector<GUI::CWidget*> AddSettingRow(CMIDICCSettingParams& params, const SColumns& columns, int y,
                                             GUI::Widgets::CSysParamCheckBoxView*& learn);
    /** A text box over a number: whole and bare without a unit text, else with its text and
        unit when the unit is not empty. */
    GUI::Widgets::CSysParamTextEditBoxView& NumberBox(DataModel::Controls::IParamObject& param, int x, int y,
                                                      int width, const char* unit = nullptr);
    GUI::Widgets::CSysParamDropDownListView& CurveList(DataModel::Controls::IParamObject& param, int x, int y,
                                                       bool output);

    /** A widget made, owned and placed on the background. */
    template <class TWidget>
    TWidget& Place(std::unique_ptr<TWidget> widget, int x, int y, int width, int height)
    {
        TWidget& made = *widget;
        made.CreateInWidget(mBackground);
        made.SetFrame(Core::C2DRectangle(x, y, width, height));
        mWidgets.push_back(std::move(widget));
        return made;
    }
    GUI::Widgets::CLabelView& Label(const std::string& text, int x, int y, int width, bool bold = false);
    void ClearLayout();
    /** Sizes the background to the content, and at least to the visible part. */
    void FitBackground(int width, int height);

    std::vector<std::unique_ptr<GUI::CWidget>> mWidgets;
    std::vector<std::unique_ptr<DataModel::Controls::IParamObject>> mParams;
    bool mBuilt = false;

private:
    class CBackground final : public GUI::CWidget
    {
    public:
        void OnDraw(Graphics::IDrawSurface& surface) override;
    };
    CBackground mBackground;
};

/** The "General" page: the skin file (with "Use global skin", which disables the path while
    checked) and the output data refresh rate, each shown when given. */
class CGeneralSettingsPane final : public CSettingsPage
{
public:
    /** useGlobalSkin and refreshRate may be null; all three are the caller's and must outlive the
        pane. */
    CGeneralSettingsPane(DataModel::CCaptureText& skinPath, CBoolValue* useGlobalSkin, CRealValue* refreshRate);
    ~CGeneralSettingsPane() override;
    void SetShowSkinSettings(bool show) { mShowSkin = show; }
    bool IsShown() const { return mShowSkin || mRefreshRate != nullptr; }
    void BuildLayout() override;
    /** "Browse...": a file dialog for skin files; the chosen path goes into the text. */
    void Browse();

    GUI::Widgets::CTextEditBox& GetSkinPathBox() { return mPathBox; }
    GUI::Widgets::CButton* GetBrowseButton() { return mBrowse; }
    GUI::Widgets::CTextEditBoxView* GetSkinPathView() { return mPathView; }
    GUI::Widgets::CSysParamCheckBoxView* GetUseGlobalSkinBox() { return mUseGlobalBox; }
    GUI::Widgets::CSysParamTextEditBoxView* GetRefreshRateBox() { return mRateBox; }

private:
    void FollowUseGlobalSkin();

    DataModel::CCaptureText& mSkinPath;
    CBoolValue* mUseGlobalSkin;
    CRealValue* mRefreshRate;
    bool mShowSkin = true;
    GUI::Widgets::CTextEditBox mPathBox;
    GUI::Widgets::CTextEditBoxView* mPathView = nullptr;
    GUI::Widgets::CButton* mBrowse = nullptr;
    GUI::Widgets::CSysParamCheckBoxView* mUseGlobalBox = nullptr;
    GUI::Widgets::CSysParamTextEditBoxView* mRateBox = nullptr;
    Core::TCommand<CGeneralSettingsPane> mBrowseCommand{this, &CGeneralSettingsPane::Browse};
    Core::TCommand<CGeneralSettingsPane> mFollowCommand{this, &CGeneralSettingsPane::FollowUseGlobalSkin};
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
};

/** The "Control Input" and "Control Output" pages: a row per parameter with its MIDI controller
    and automation settings, an "All Parameters " row that sets a column in every row, an optional
    "Use global setting" box that disables the table, and a "Learn" switch per row (one row learns
    at a time) that takes channel and controller from the control changes that arrive. Edits go
    straight into the settings given. */
class CMIDICCSettingsPane final : public CSettingsPage
{
public:
    static constexpr int kRowHeight = 27;

    /** All borrowed; params may be null (no rows). */
    CMIDICCSettingsPane(IConstMIDICCMessage& messages, IPluginGUIConnections::IParams* params, CCSettings& settings,
                        CBoolValue* useGlobal);
    ~CMIDICCSettingsPane() override;
    void SetOutput(bool output) { mOutput = output; }
    bool IsOutput() const { return mOutput; }
    int GetSettingsCount() const { return mSettings.GetCount(); }
    void BuildLayout() override;

    int GetRowCount() const { return static_cast<int>(mRows.size()); }
    CMIDICCSettingParams& GetRow(int index) { return *mRows[static_cast<std::size_t>(index)].params; }
    /** The widgets of the "All Parameters " row and of the rows, for the user's clicks. */
    GUI::Widgets::CSysParamCheckBoxView* GetAllMIDIBox() { return mAllMIDI; }
    GUI::Widgets::CSysParamDropDownListView* GetAllCurveList() { return mAllCurve; }
    GUI::Widgets::CSysParamCheckBoxView* GetUseGlobalBox() { return mUseGlobalBox; }
    GUI::Widgets::CSysParamCheckBoxView& GetLearnSwitch(int row) { return *mRows[static_cast<std::size_t>(row)].learn; }
    /** Every widget that "Use global setting" governs. */
    const std::vector<GUI::CWidget*>& GetTableWidgets() const { return mTable; }

    /** The "All Parameters " row's values, written into every row. */
    bool GetAllAutomation() const { return mAll.automation; }
    void SetAllAutomation(bool on);
    bool GetAllMIDI() const { return mAll.midi; }
    void SetAllMIDI(bool on);
    int GetAllChannel() const { return mAll.channel; }
    void SetAllChannel(int channel);
    double GetAllCurve() const { return mAll.curve; }
    void SetAllCurve(double position);

private:
    struct SRow
    {
        std::unique_ptr<CMIDICCSettingParams> params;
        GUI::Widgets::CSysParamCheckBoxView* learn = nullptr;
        std::unique_ptr<Core::ICommand> learnListener;
    };
    struct SAll
    {
        bool automation = false;
        bool midi = false;
        int channel = 0;
        double curve = 0.5;
    };
    void OnLearnChanged(std::size_t row);
    void FollowUseGlobal();

    IConstMIDICCMessage& mMessages;
    IPluginGUIConnections::IParams* mParamsList;
    CCSettings& mSettings;
    CBoolValue* mUseGlobal;
    bool mOutput = false;
    SAll mAll;
    std::vector<SRow> mRows;
    std::vector<GUI::CWidget*> mTable;
    GUI::Widgets::CSysParamCheckBoxView* mAllMIDI = nullptr;
    GUI::Widgets::CSysParamDropDownListView* mAllCurve = nullptr;
    GUI::Widgets::CSysParamCheckBoxView* mUseGlobalBox = nullptr;
    bool mExcluding = false;
    Core::TCommand<CMIDICCSettingsPane> mFollowCommand{this, &CMIDICCSettingsPane::FollowUseGlobal};
};

/** The modal settings window of the editor, for the current preset's settings and for the global
    ones: tabs "General", "Control Input" and "Control Output" (each shown when it has something to
    show), "Ok" and "Cancel". It edits only the values and copies it was given; the caller applies
    them when RunModal answers true. Its state (the selected tab) is serialized. [main thread] */
class CPluginSettingsDialog final : public GUI::Widgets::CStyledWindow, public virtual Serialization::ISerializable
{
public:
    CPluginSettingsDialog(const GUI::CGUIContext& context, IConstMIDICCMessage& messages,
                          DataModel::CCaptureText& skinPath, IPluginGUIConnections::IParams* inputParams,
                          CCSettings& inputSettings, IPluginGUIConnections::IParams* outputParams,
                          CCSettings& outputSettings, CRealValue* refreshRate, CBoolValue* useGlobalSkin,
                          CBoolValue* inputUseGlobal, CBoolValue* outputUseGlobal);
    ~CPluginSettingsDialog() override;

    void SetShowSkinSettings(bool show) { mGeneral.SetShowSkinSettings(show); }
    /** Numbered as if "General" were always there: 1 "Control Input", 2 "Control Output". */
    void SelectTab(int index);
    /** Runs the modal loop; true when closed with "Ok". */
    bool RunModal();
    bool CreateNativeWindow(GUI::BackendWindow nativeParent) override { return CreateDialogWindow(nativeParent); }
    using CStyledWindow::CenterOnScreen;

    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    GUI::Widgets::CTabWidget& GetTabs() { return mTabs; }
    CGeneralSettingsPane& GetGeneralPane() { return mGeneral; }
    CMIDICCSettingsPane& GetInputPane() { return mInputs; }
    CMIDICCSettingsPane& GetOutputPane() { return mOutputs; }
    GUI::Widgets::CButton& GetOkButton() { return mOk; }
    GUI::Widgets::CButton& GetCancelButton() { return mCancel; }
    bool IsAccepted() const { return mAccepted; }

protected:
    bool OnCreate() override;

private:
    class CContent final : public GUI::CWidget
    {
    public:
        void OnDraw(Graphics::IDrawSurface& surface) override;
    };
    void OnOk();
    void OnCancel();
    void Close();

    CContent mContent;
    GUI::Widgets::CTabWidget mTabs;
    CGeneralSettingsPane mGeneral;
    CMIDICCSettingsPane mInputs;
    CMIDICCSettingsPane mOutputs;
    GUI::Widgets::CButton mOk;
    GUI::Widgets::CButton mCancel;
    bool mAccepted = false;
    std::unique_ptr<Core::TCommand<CPluginSettingsDialog>> mOkCommand;
    std::unique_ptr<Core::TCommand<CPluginSettingsDialog>> mCancelCommand;
    Core::TCommand<CPluginSettingsDialog> mCloseCommand{this, &CPluginSettingsDialog::Close};
};

} // namespace Velmor::Audio::Plugin
