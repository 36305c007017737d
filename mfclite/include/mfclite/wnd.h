#pragma once
// CCmdTarget, CCmdUI, message maps and CWnd.
