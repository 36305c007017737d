#pragma once
// CObject and run-time class information.
