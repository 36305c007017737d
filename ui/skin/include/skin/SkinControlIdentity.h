#pragma once
// What a skinned dialog records about each control it styles: the control id,
// the language key that names the control in the skin and language files, and
// the control's row in the dialog's control table (-1 until registered).
struct SkinControlIdentity {
    void SetSkinIdentity(int nControlId, int nLangKeyId, int nTableIndex) {
        m_nControlId = nControlId;
        m_nLangKeyId = nLangKeyId;
        m_nTableIndex = nTableIndex;
    }

    int m_nControlId = 0;
    int m_nLangKeyId = 0;
    int m_nTableIndex = -1;
};
