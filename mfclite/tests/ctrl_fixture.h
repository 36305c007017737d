#pragma once
// A modeless dialog from ctrl_test.rc holding one control of every kind, for
// the control-class tests: each test subclasses the controls it needs.
#include <gtest/gtest.h>

#include "afxcmn.h"
#include "qvtest/pump.h"

namespace mfctest {

enum {
    IDD_CONTROLS = 12721,
    IDC_PUSH = 12731,
    IDC_CHECK = 12732,
    IDC_DRAWN = 12733,
    IDC_STATIC_TEXT = 12734,
    IDC_EDIT = 12735,
    IDC_MULTI_EDIT = 12736,
    IDC_LIST = 12737,
    IDC_DRAWN_LIST = 12738,
    IDC_COMBO = 12739,
    IDC_DROP_LIST = 12740,
    IDC_DRAWN_COMBO = 12741,
    IDC_PROGRESS = 12742,
    IDC_SPIN = 12743,
    IDC_DATE = 12744,
    IDC_IP = 12745,
    IDC_BUDDY = 12746,
};

class ControlDialog : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX init = {sizeof(init),
                                     ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_INTERNET_CLASSES};
        ::InitCommonControlsEx(&init);
        ASSERT_TRUE(dlg_.Create(IDD_CONTROLS));
        qvtest::PumpPending();
    }
    void TearDown() override {
        dlg_.DestroyWindow();
        AfxDeleteTempMaps();
    }
    // Subclasses the template control nID with ctrl.
    void Bind(CWnd& ctrl, UINT nID) { ASSERT_TRUE(ctrl.SubclassDlgItem(nID, &dlg_)) << "control " << nID; }

    CDialog dlg_;
};

}  // namespace mfctest
