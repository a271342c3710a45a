#pragma once

namespace Vudad {

// Two links of an intrusive, circular list. An element in no list, and an empty list's
// head, point at themselves. Copies start unlinked.
class PDoubleLink
{
public:
    PDoubleLink() : m_next(this), m_previous(this) {}
    PDoubleLink(const PDoubleLink&) : PDoubleLink() {}
    PDoubleLink& operator=(const PDoubleLink&) { return *this; }

    bool isLinked() const { return m_next != this; }
    PDoubleLink* getNext() const { return m_next; }
    PDoubleLink* getPrevious() const { return m_previous; }

    void insertAfter(PDoubleLink* position)
    {
        m_previous = position;
        m_next = position->m_next;
        m_next->m_previous = this;
        position->m_next = this;
    }
    void insertBefore(PDoubleLink* position) { insertAfter(position->m_previous); }

    // Leaves the list (a no-op when unlinked) and points at itself again.
    void unlink()
    {
        m_next->m_previous = m_previous;
        m_previous->m_next = m_next;
        m_next = this;
        m_previous = this;
    }

private:
    PDoubleLink* m_next;
    PDoubleLink* m_previous;
};

// The links by which a T sits in lists of T. The tag keeps a class's several list
// memberships apart.
template <typename T>
class PSimpleDoubleListElement : public PDoubleLink
{
};

// A list head of entries linked through their PSimpleDoubleListElement<Link> part,
// handed out as Entry (Link itself or a class derived from it).
template <typename Entry, typename Link = Entry>
class PSimpleDoubleList
{
public:
    using Element = PSimpleDoubleListElement<Link>;

    PSimpleDoubleList() = default;
    PSimpleDoubleList(const PSimpleDoubleList&) = delete;
    PSimpleDoubleList& operator=(const PSimpleDoubleList&) = delete;

    bool isEmpty() const { return !m_head.isLinked(); }
    Entry* getFirst() const { return entryOf(m_head.getNext()); }
    Entry* getLast() const { return entryOf(m_head.getPrevious()); }
    Entry* getNext(const Entry* entry) const { return entryOf(linkOf(entry)->getNext()); }
    Entry* getPrevious(const Entry* entry) const { return entryOf(linkOf(entry)->getPrevious()); }

    void pushFront(Entry* entry) { linkOf(entry)->insertAfter(&m_head); }
    void pushBack(Entry* entry) { linkOf(entry)->insertBefore(&m_head); }
    static void insertAfter(Entry* entry, Entry* position) { linkOf(entry)->insertAfter(linkOf(position)); }
    static void remove(Entry* entry) { linkOf(entry)->unlink(); }
    static bool isLinked(const Entry* entry) { return linkOf(entry)->isLinked(); }

    // Unlinks every entry; each is left pointing at itself.
    void unlinkAll()
    {
        while (m_head.isLinked())
            m_head.getNext()->unlink();
    }

    class Iterator
    {
    public:
        Iterator(const PSimpleDoubleList* list, PDoubleLink* at) : m_list(list), m_at(at) {}
        Entry* operator*() const { return m_list->entryOf(m_at); }
        Iterator& operator++()
        {
            m_at = m_at->getNext();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        const PSimpleDoubleList* m_list;
        PDoubleLink* m_at;
    };
    // Entries must not be unlinked while iterating over them.
    Iterator begin() const { return Iterator(this, m_head.getNext()); }
    Iterator end() const { return Iterator(this, head()); }

private:
    PDoubleLink* head() const { return const_cast<PDoubleLink*>(&m_head); }
    static Element* linkOf(const Entry* entry) { return const_cast<Element*>(static_cast<const Element*>(entry)); }
    // Null for the head, so a walk ends there.
    Entry* entryOf(PDoubleLink* link) const
    {
        return link == head() ? nullptr : static_cast<Entry*>(static_cast<Element*>(link));
    }

    PDoubleLink m_head;
};

} // namespace Vudad
