#pragma once

#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/CModalInputScope.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/GUI/Private/GUIServices.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/GUI/Private/SystemServices.h"
#include "Velmor/GUI/Private/UTF8Text.h"

/** The public names of what widgets, dialogs, pop-ups and embedders exchange with a display
    backend. Private stays the platform layer's: code outside the toolkit's core names these. */
namespace Velmor::GUI
{

using Private::BackendWindow;
using Private::EBackendInput;
using Private::IBackendInputSink;
using Private::IGUIBackend;
using Private::IGUIClock;
using Private::SBackendInput;
using Private::SBackendMessageBox;
using Private::SBackendRect;
using Private::SBackendWindowParams;

using Private::kBackendButtonLeft;
using Private::kBackendButtonMiddle;
using Private::kBackendButtonRight;
using Private::kBackendModifierAlt;
using Private::kBackendModifierCmd;
using Private::kBackendModifierCtrl;
using Private::kBackendModifierShift;
using Private::kBackendEditKeyEnd;
using Private::kBackendEditKeyHome;

/** The run loop of the main thread, and the scope in which a modal window or menu runs it. */
using Private::CGUIRunLoop;
using Private::CRunLoopItem;
using Private::CModalInputScope;
/** Draws into a window's back buffer and presents it. */
using Private::PaintWindow;

using Private::GetSystemColor;
using Private::GetMessageBoxPresenter;
using Private::IMessageBoxPresenter;
using Private::SetMessageBoxPresenter;
/** Modal boxes with a title and a text: information, warning and error style. */
using Private::ShowErrorMessage;
using Private::ShowInformationMessage;
using Private::ShowWarningMessage;
/** A box of up to four buttons and a timeout, answering the button chosen. */
using Private::CMessageBoxInfo;
using Private::ShowMessageBox;
using Private::ShowMessageBoxAsync;
/** Documents, folders and web addresses through the desktop's opener. */
using Private::IsOpenableTarget;
using Private::OpenWithApplication;

/** Text as the widgets edit it: UTF-8, and the clipboard's text. */
using Private::AppendUTF8;
using Private::ClipboardHasFile;
using Private::ClipboardHasText;
using Private::GetClipboardFile;
using Private::GetClipboardText;
using Private::GetNextBoundary;
using Private::GetPreviousBoundary;
using Private::MakeValidUTF8;
using Private::SetClipboardFile;
using Private::SetClipboardText;
/** The names of the two standard clipboard formats, text and file, as drags and drops offer them. */
using Private::GetFileClipboardFormat;
using Private::GetTextClipboardFormat;

} // namespace Velmor::GUI
