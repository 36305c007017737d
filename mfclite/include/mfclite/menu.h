#pragma once
// CMenu.
