#pragma once
// Collections: pointer, word and string arrays, lists, maps and the CArray templates.
