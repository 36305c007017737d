/*
 * Creates dialog windows from templates, modeless or modal, and exchanges data between their
 * controls and the object's members. DoModal does not use the system's modal dialog call: it
 * disables the owner, creates a modeless window and runs its own message loop until EndDialog
 * stops it. The modal bits in m_nFlags connect the two. During creation AfxDlgProc calls
 * OnInitDialog, which fills the controls through UpdateData; OnOK reads them back the same way. A
 * refused value leaves DoDataExchange as an exception that UpdateData turns into FALSE.
 */
#include <afxwin.h>

#include "afximpl.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {
    // A numeric template name carries its ID in the low word of the pointer, and that ID doubles
    // as the help ID.
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
    // Everything else reaches the object through its subclassed window procedure
    // first; the system's dialog procedure only asks us about WM_INITDIALOG.
    if (message != WM_INITDIALOG) return FALSE;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // TRUE lets the system set the initial focus; a window without a CDialog object gets this
    // plain treatment.
    if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
    BOOL result = TRUE;
    // The result is preset to TRUE for the case that OnInitDialog is left by an exception and
    // returns nothing.
    AfxGuardHandler([&] { result = static_cast<CDialog*>(pWnd)->OnInitDialog(); });
    return result;
}

// A template given to InitModalIndirect takes precedence over a named resource. Null means that
// there is no name or no such resource. The locked resource belongs to the module, so the caller
// has nothing to free.
LPCDLGTEMPLATE CDialog::LoadTemplate() const {
    if (m_lpDialogTemplate) return m_lpDialogTemplate;
    if (!m_lpszTemplateName) return nullptr;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, m_lpszTemplateName, reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL hGlobal = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    return hGlobal ? static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal)) : nullptr;
}

static void ReportMissingTemplate(LPCSTR lpszTemplateName) {
    CString text;
    if (IS_INTRESOURCE(lpszTemplateName))
        text.Format("The dialog template %u is missing from the program's resources.",
                    static_cast<unsigned>(LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName))));
    else
        text.Format("The dialog template \"%s\" is missing from the program's resources.",
                    lpszTemplateName ? lpszTemplateName : "");
    AfxShowMessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONSTOP);
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndParent) {
    if (m_hWnd) return FALSE;  // one window per object
    // The hook is set before creation because WM_INITDIALOG arrives while
    // CreateDialogIndirectParamA is still running, and AfxDlgProc must then find this object by
    // its handle.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), lpTemplate, hWndParent, AfxDlgProc, 0);
    // Also called with a null handle, so that each hook is matched by an end.
    return AfxEndWindowCreate(this, hWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    m_pParentWnd = pParentWnd;
    LPCDLGTEMPLATE lpTemplate = LoadTemplate();
    if (!lpTemplate) {
        ReportMissingTemplate(lpszTemplateName);
        return FALSE;
    }
    return CreateFromTemplate(lpTemplate, AfxGetSafeHwnd(pParentWnd));
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

// The template is used at once and not stored, so a later DoModal does not see it.
BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
    m_pParentWnd = pParentWnd;
    return lpDialogTemplate && CreateFromTemplate(lpDialogTemplate, AfxGetSafeHwnd(pParentWnd));
}

// Only stores the pointer for DoModal, without copying the template; the memory must stay valid
// until the window has been created.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

// Picks the window to disable while the dialog runs: the given parent, else the main window, each
// raised to its top-level window. Null means that the dialog has no owner.
HWND CDialog::FindModalOwner() const {
    HWND hWnd = AfxGetSafeHwnd(m_pParentWnd);
    const bool given = hWnd != nullptr;
    if (!given) {
        CWnd* pMain = AfxGetMainWnd();
        // A dialog that is itself the main window cannot be its own owner.
        if (pMain != this) hWnd = AfxGetSafeHwnd(pMain);
    }
    // A dialog is owned by a top-level window.
    while (hWnd && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    if (hWnd && !::IsWindow(hWnd)) return nullptr;
    // Without a parent of its own, a dialog opened while another one runs belongs to that one.
    if (hWnd && !given) hWnd = ::GetLastActivePopup(hWnd);
    return hWnd == m_hWnd ? nullptr : hWnd;
}

// Returns the value passed to EndDialog, or -1 if the template is missing or the window could not
// be created.
INT_PTR CDialog::DoModal() {
    LPCDLGTEMPLATE lpTemplate = LoadTemplate();
    if (!lpTemplate) {
        ReportMissingTemplate(m_lpszTemplateName);
        return -1;
    }
    HWND hWndOwner = FindModalOwner();
    // Only an owner disabled here is enabled again later; one that was disabled before stays so.
    const bool enableOwner = hWndOwner && ::IsWindowEnabled(hWndOwner);
    if (enableOwner) ::EnableWindow(hWndOwner, FALSE);

    // Modal from before creation on, so that EndDialog in OnInitDialog ends the loop before it starts.
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL | WF_MODALLOOP;
    const BOOL created = CreateFromTemplate(lpTemplate, hWndOwner);
    if (!created && !m_hWnd) {
        // Typically a control class of the template that nobody registered.
        const DWORD error = ::GetLastError();
        CString text;
        text.Format("The dialog could not be created (system error %lu).", error);
        AfxShowMessageBox(hWndOwner, text, AfxGetAppName(), MB_OK | MB_ICONSTOP);
    }
    if (created) {
        // The bit is already gone if OnInitDialog ended the dialog, and then the loop is skipped.
        if (m_nFlags & WF_CONTINUEMODAL) {
            // The window is shown once the message queue first runs empty, so a template without
            // WS_VISIBLE still appears.
            DWORD dwFlags = MLF_SHOWONIDLE;
            if (GetStyle() & DS_NOIDLEMSG) dwFlags |= MLF_NOIDLEMSG;
            RunModalLoop(dwFlags);
        }
        // Hidden before the owner is enabled again, so that activation returns to the owner.
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    // The owner is enabled before the dialog is destroyed: a disabled window cannot be activated,
    // and the system would pick some other window instead.
    if (enableOwner) ::EnableWindow(hWndOwner, TRUE);
    if (hWndOwner && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndOwner);
    DestroyWindow();
    return m_nModalResult;
}

// In a DoModal loop this just ends the loop and sets the result; DoModal itself then destroys the
// window.
void CDialog::EndDialog(int nResult) {
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    else if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
    // This first exchange is also where DDX_Control attaches control objects, so an override
    // should call the base before using them.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A refused value keeps the dialog open, with the focus put back on that control by
    // CDataExchange::Fail.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Lets the system handle Tab, arrow keys, Enter and Esc for the dialog and its children. TRUE
// means that the message has been fully processed and must not be dispatched again.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd) return FALSE;
    const bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                       (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    if (!input || (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))) return FALSE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

// A command is tried on the dialog first, then on its parent or owner, and last on the thread.
BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Only commands travel on; system commands stay with the window.
    if ((nCode != CN_COMMAND && nCode != static_cast<int>(CN_UPDATE_COMMAND_UI)) || nID == 0 || nID >= 0xF000)
        return FALSE;
    // A child dialog passes commands to its parent, a top-level one to its owner.
    HWND hWndOwner = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    CWnd* pOwner = FromHandlePermanent(hWndOwner);
    if (pOwner && pOwner != this && pOwner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinThread* pThread = AfxGetThread();
    return pThread && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The final 1 says that wParam is a window handle. Unlike a plain SetFocus, this message also
// updates the default button.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(AfxGetSafeHwnd(pWndCtrl)), 1);
}

// ---------------------------------------------------------------------------
// Dialog data exchange

namespace {
// Thrown by CDataExchange::Fail, caught by UpdateData.
struct DataExchangeFailure {};
}  // namespace

// FALSE moves members to controls, TRUE controls to members. The exchange stops at the first
// failure, and members already read keep their new values. Other exceptions pass through.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

// Does not return for a missing control, since Fail throws; callers can use the handle unchecked.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND hWndCtrl = ::GetDlgItem(AfxGetSafeHwnd(m_pDlgWnd), nIDC);
    if (!hWndCtrl) {
        CString text;
        text.Format("The dialog has no control %d to exchange data with.", nIDC);
        AfxShowMessageBox(AfxGetSafeHwnd(m_pDlgWnd), text, AfxGetAppName(), MB_OK | MB_ICONSTOP);
        Fail();
    }
    m_hWndLastControl = hWndCtrl;
    m_bEditLastControl = FALSE;
    return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND hWndCtrl = PrepareCtrl(nIDC);
    // Set after PrepareCtrl, which clears it.
    m_bEditLastControl = TRUE;
    return hWndCtrl;
}

// Does not return. DoDataExchange is left at once, so nothing after the failing item is exchanged.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) {
        // Back to the control whose value was refused.
        ::SendMessageA(AfxGetSafeHwnd(m_pDlgWnd), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndLastControl),
                       1);
        // 0 to -1 selects the whole text, ready to be typed over.
        if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw DataExchangeFailure();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // UpdateData runs many times in a dialog's life, but a control is attached just once.
    if (rControl.m_hWnd) return;  // bound already
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWndCtrl)) {
        CString text;
        text.Format("The dialog control %d belongs to another object already.", nIDC);
        AfxShowMessageBox(AfxGetSafeHwnd(pDX->m_pDlgWnd), text, AfxGetAppName(), MB_OK | MB_ICONSTOP);
        pDX->Fail();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // For "abc" n is 3 and the copy limit 4, which counts the terminating null. The length may
        // be overestimated, so ReleaseBuffer measures the text itself.
        const int n = ::GetWindowTextLengthA(hWndCtrl);
        ::GetWindowTextA(hWndCtrl, value.GetBuffer(n), n + 1);
        value.ReleaseBuffer();
    } else {
        ::SetWindowTextA(hWndCtrl, value);
    }
}

// The value is the button's own state: 0 unchecked, 1 checked, 2 undetermined for three-state
// boxes.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(hWndCtrl, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(hWndCtrl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}
