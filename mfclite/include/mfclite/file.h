#pragma once
// CFile, CFileException, CFileFind and a memory-backed CArchive.
