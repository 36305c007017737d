#pragma once
// CPoint, CSize and CRect.
