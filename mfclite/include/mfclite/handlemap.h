#pragma once
// Maps from Windows handles to the objects that wrap them: permanent and temporary.
