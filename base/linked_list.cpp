/*
 * Keeps a chain of nodes with its count; head_ and tail_ are both null exactly when count_ is 0.
 */
#include "base/linked_list.h"

LinkedList::LinkedList() : count_(0), head_(nullptr), tail_(nullptr) {}

LinkedList::~LinkedList() { clear(); }

unsigned LinkedList::count() const { return count_; }

void LinkedList::pushBack(void* data) {
    ListNode* node = new ListNode{data, nullptr};
    if (!head_) {
        head_ = tail_ = node;
        count_ = 1;
        return;
    }
    tail_->next = node;
    tail_ = node;
    ++count_;
}

void* LinkedList::at(unsigned i) const {
    ListNode* node = head_;
    // Stops at the chain's end: with 2 nodes, at(2) steps twice and gives null.
    for (unsigned k = 0; k < i && node; ++k) node = node->next;
    return node ? node->data : nullptr;
}

ListNode* LinkedList::tail() const { return tail_; }

void LinkedList::clear() {
    while (head_) {
        ListNode* next = head_->next;
        delete head_;
        head_ = next;
    }
    // head_ is null by now, but tail_ still points at a freed node.
    tail_ = nullptr;
    count_ = 0;
}
