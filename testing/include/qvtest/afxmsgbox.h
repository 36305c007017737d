#pragma once
// A message-box recorder that the class library's boxes go to, for the life of
// the object (header only: the harness itself does not link the class library).
#include <afxwin.h>

#include "qvtest/msgbox.h"

namespace qvtest {

class AfxRecordedBoxes : public MessageBoxRecorder {
public:
    AfxRecordedBoxes() { previous_ = AfxSetMessageBoxProc(&MessageBoxRecorder::Proc); }
    ~AfxRecordedBoxes() { AfxSetMessageBoxProc(previous_); }

private:
    AFX_MESSAGEBOXPROC previous_;
};

}  // namespace qvtest
