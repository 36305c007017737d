/*
 * Keeps sequences in a std::vector or a chain of linked nodes, and pointer associations in a hash
 * index over separately allocated entries. Array elements are reached by index. List nodes and map
 * entries are reached through a POSITION, which is their address in disguise: a caller fetches a
 * start position and passes it to the stepping call until it turns NULL. The element accessors of
 * arrays and lists do no checking, so the caller keeps indexes in range and positions valid.
 * Removing a pointer element from an array or list does not delete the object it points to; that
 * stays with the caller.
 */
#pragma once
// Collections: arrays, lists and the pointer map, with the members the programs use.
//
// Arrays keep their elements in one contiguous block (GetData). InsertAt past
// the end appends at the end: the gap would otherwise be filled with null
// pointers that nobody meant to store.
#include <windows.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "mfclite/object.h"
#include "mfclite/str.h"

// An opaque position in a list or map (NULL: none, or past the end).
struct __POSITION {};
// Lists and the map cast their node addresses to this type and back without a check, so a position
// may be used only with the container that gave it.
typedef __POSITION* POSITION;

// ---------------------------------------------------------------------------
// Arrays

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // -1 for an empty array. This is why sizes are signed: a loop from 0 up to this bound then
    // runs zero times.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // New elements are value-initialised (0 for numbers and pointers); nGrowBy is accepted and ignored.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        (void)nGrowBy;
        // A negative size is taken as 0, since the cast would otherwise turn it into an enormous
        // request. Shrinking destroys the elements past the new end.
        m_data.resize(nNewSize > 0 ? static_cast<size_t>(nNewSize) : 0);
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    // The index is not checked: -1 becomes a huge size_t and reads outside the block. The returned
    // reference lasts only until the array reallocates or the element is moved or removed.
    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[static_cast<size_t>(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_data[static_cast<size_t>(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[static_cast<size_t>(nIndex)] = newElement; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_data[static_cast<size_t>(nIndex)]; }
    // The block moves when the array grows past its capacity, so fetch this pointer again after
    // adding elements.
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        // Storing at index 5 of an array of 2 gives a size of 6, with elements 2 to 4
        // value-initialised.
        if (nIndex >= GetSize()) SetSize(nIndex + 1);
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }
    INT_PTR Add(ARG_TYPE newElement) {
        m_data.push_back(newElement);
        return GetUpperBound();
    }
    INT_PTR Append(const CArray& src) {
        // The old size is the index of the first appended element: appending 3 elements to 4
        // returns 4.
        const INT_PTR old = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return old;
    }
    void Copy(const CArray& src) {
        if (this != &src) m_data = src.m_data;
    }
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
        if (nCount <= 0) return;
        if (nIndex < 0) nIndex = 0;
        // An iterator beyond end() would be undefined, so the index is clamped before the
        // insertion point is formed.
        if (nIndex > GetSize()) nIndex = GetSize();
        const TYPE value = newElement;  // may refer into the array itself
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), value);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray) {
        if (nStartIndex < 0) nStartIndex = 0;
        if (nStartIndex > GetSize()) nStartIndex = GetSize();
        // The source may be this very array, and vector::insert does not accept a range of its own
        // elements, so the elements are copied first.
        const std::vector<TYPE> copy = pNewArray->m_data;
        m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
    }
    // Out-of-range parts of the request are ignored.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) return;
        // Comparing with the remaining count avoids adding nIndex and nCount, which could
        // overflow. With 5 elements, RemoveAt(3, 10) is cut to 2.
        if (nCount > GetSize() - nIndex) nCount = GetSize() - nIndex;
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

protected:
    std::vector<TYPE> m_data;
};

class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};
class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};
class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_DYNAMIC(CDWordArray)
};
// Elements are CString while the parameters are LPCSTR, so Add, SetAt and InsertAt convert the
// text on its way in.
class CStringArray : public CArray<CString, LPCSTR> {
    DECLARE_DYNAMIC(CStringArray)
};
class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_DYNAMIC(CObArray)
};

// A pointer array whose elements are TYPE (a pointer type).
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
    // The cast is not verified at run time, so everything stored must really be a TYPE.
    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    // Reinterprets the slot itself, so that assigning through the reference changes the stored
    // pointer. This needs a TYPE pointer and the base's element pointer to hold the same address
    // for an object.
    TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex)); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) {
        BASE_CLASS::InsertAt(nIndex, newElement, nCount);
    }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
};

// ---------------------------------------------------------------------------
// Lists

// A doubly linked list of TYPE; positions stay valid until their element is removed.
template <class TYPE>
class CListT : public CObject {
public:
    // The block size has no effect: each node is allocated on its own.
    explicit CListT(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    ~CListT() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The list must not be empty, here and in the other head and tail accessors: they dereference
    // the end pointer unchecked.
    TYPE& GetHead() { return m_pHead->data; }
    TYPE GetHead() const { return m_pHead->data; }
    TYPE& GetTail() { return m_pTail->data; }
    TYPE GetTail() const { return m_pTail->data; }
    TYPE RemoveHead() {
        // Copied out first, because RemoveAt deletes the node that holds it.
        TYPE value = m_pHead->data;
        RemoveAt(Pos(m_pHead));
        return value;
    }
    TYPE RemoveTail() {
        TYPE value = m_pTail->data;
        RemoveAt(Pos(m_pTail));
        return value;
    }
    // On an empty list the position is NULL and there is no neighbour, so the new node becomes
    // both head and tail.
    POSITION AddHead(TYPE newElement) { return InsertBefore(Pos(m_pHead), newElement); }
    POSITION AddTail(TYPE newElement) { return InsertAfter(Pos(m_pTail), newElement); }
    void RemoveAll() {
        while (m_pHead) {
            // Read before the delete, after which the node's links are gone.
            Node* next = m_pHead->next;
            delete m_pHead;
            m_pHead = next;
        }
        m_pTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return Pos(m_pHead); }
    POSITION GetTailPosition() const { return Pos(m_pTail); }
    TYPE& GetNext(POSITION& rPosition) {
        Node* node = NodeAt(rPosition);
        // The position moves on before the element is returned and becomes NULL after the last
        // one. A caller that saved the old position may therefore remove that element and go on
        // iterating.
        rPosition = Pos(node->next);
        return node->data;
    }
    TYPE GetNext(POSITION& rPosition) const {
        Node* node = NodeAt(rPosition);
        rPosition = Pos(node->next);
        return node->data;
    }
    TYPE& GetPrev(POSITION& rPosition) {
        Node* node = NodeAt(rPosition);
        rPosition = Pos(node->prev);
        return node->data;
    }
    TYPE& GetAt(POSITION position) { return NodeAt(position)->data; }
    TYPE GetAt(POSITION position) const { return NodeAt(position)->data; }
    void SetAt(POSITION pos, TYPE newElement) { NodeAt(pos)->data = newElement; }
    void RemoveAt(POSITION position) {
        // The position must not be NULL. Where a neighbour is missing, the head or tail pointer
        // takes its place, so removing the sole node leaves both null.
        Node* node = NodeAt(position);
        (node->prev ? node->prev->next : m_pHead) = node->next;
        (node->next ? node->next->prev : m_pTail) = node->prev;
        delete node;
        --m_nCount;
    }
    // A NULL position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, TYPE newElement) {
        Node* at = NodeAt(position);
        if (!at) at = m_pHead;
        // The new node gets its own links first, then its neighbours are turned to it. Inserting B
        // before C in A, C gives B the links A and C, after which A's next and C's prev become B.
        Node* node = new Node{newElement, at ? at->prev : nullptr, at};
        (node->prev ? node->prev->next : m_pHead) = node;
        (at ? at->prev : m_pTail) = node;
        ++m_nCount;
        return Pos(node);
    }
    POSITION InsertAfter(POSITION position, TYPE newElement) {
        Node* at = NodeAt(position);
        if (!at) at = m_pTail;
        Node* node = new Node{newElement, at, at ? at->next : nullptr};
        (node->next ? node->next->prev : m_pTail) = node;
        (at ? at->next : m_pHead) = node;
        ++m_nCount;
        return Pos(node);
    }
    // The first position after startAfter (NULL: from the head) holding searchValue.
    POSITION Find(TYPE searchValue, POSITION startAfter = nullptr) const {
        // Starting behind the given position lets a caller pass the last result back in and so
        // visit duplicates one after another.
        Node* node = startAfter ? NodeAt(startAfter)->next : m_pHead;
        for (; node; node = node->next)
            if (node->data == searchValue) return Pos(node);
        return nullptr;
    }
    POSITION FindIndex(INT_PTR nIndex) const {
        // The range check keeps the walk below from running off the end. The walk starts at the
        // head, so its cost grows with the index.
        if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
        Node* node = m_pHead;
        while (nIndex-- > 0)
            node = node->next;
        return Pos(node);
    }

private:
    struct Node {
        TYPE data;
        Node* prev;
        Node* next;
    };
    static POSITION Pos(Node* node) { return reinterpret_cast<POSITION>(node); }
    static Node* NodeAt(POSITION pos) { return reinterpret_cast<Node*>(pos); }

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    // Every insertion and removal must keep this in step with the chain, as GetCount, IsEmpty and
    // FindIndex rely on it without walking the nodes.
    INT_PTR m_nCount = 0;
};

class CPtrList : public CListT<void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(INT_PTR nBlockSize = 10) : CListT<void*>(nBlockSize) {}
};

class CObList : public CListT<CObject*> {
    DECLARE_DYNAMIC(CObList)
public:
    explicit CObList(INT_PTR nBlockSize = 10) : CListT<CObject*>(nBlockSize) {}
};

// ---------------------------------------------------------------------------
// Maps

// void* to void*. Positions stay valid until their entry is removed; removing the
// entry just returned by GetNextAssoc is safe.
class CMapPtrToPtr : public CObject {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10);
    ~CMapPtrToPtr() override;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_index.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_index.empty(); }

    BOOL Lookup(void* key, void*& rValue) const;
    void*& operator[](void* key);
    void SetAt(void* key, void* newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(void* key);
    void RemoveAll();

    // The position is an entry's address and not a hash table iterator, which a rehash would
    // invalidate.
    POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(m_pFirst); }
    void GetNextAssoc(POSITION& rNextPosition, void*& rKey, void*& rValue) const;

private:
    // The key is held here as well as in the index, so an entry reached by its position alone can
    // give both key and value.
    struct Assoc {
        void* key;
        void* value;
        Assoc* prev;
        Assoc* next;
    };
    std::unordered_map<void*, Assoc*> m_index;
    Assoc* m_pFirst = nullptr;
    Assoc* m_pLast = nullptr;
};
