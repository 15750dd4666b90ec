#pragma once
// A singly linked list of untyped pointers. The list owns its nodes, never the data: whoever
// put the data in deletes it before the list is cleared.

struct ListNode {
    void* data;
    ListNode* next;
};

class LinkedList {
public:
    LinkedList();
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    virtual ~LinkedList();  // clear

    unsigned count() const;
    void pushBack(void* data);
    // The data of node i counted from the head; i must be below count.
    void* at(unsigned i) const;
    ListNode* head() const { return head_; }  // null when empty
    ListNode* tail() const;                   // null when empty
    void clear();                             // frees the nodes, leaves the data alone

private:
    unsigned count_;
    ListNode* head_;
    ListNode* tail_;  // so that pushBack need not walk the list
};
