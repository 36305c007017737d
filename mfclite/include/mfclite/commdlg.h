#pragma once
// Common dialogs.
