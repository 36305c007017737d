#pragma once
// CDialog and dialog data exchange.
