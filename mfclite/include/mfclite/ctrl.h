#pragma once
// The standard controls: buttons, statics, edits, list boxes and combo boxes.
