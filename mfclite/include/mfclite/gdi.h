#pragma once
// Device contexts and GDI objects.
