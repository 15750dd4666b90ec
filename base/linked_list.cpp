#include "base/linked_list.h"

LinkedList::LinkedList() : count_(0), head_(nullptr) {}

LinkedList::~LinkedList() { clear(); }

unsigned LinkedList::count() const { return count_; }

void LinkedList::pushBack(void* data) {
    ListNode* node = new ListNode{data, nullptr};
    if (!head_) {
        head_ = node;
        count_ = 1;
        return;
    }
    // No tail pointer: the lists hold a few dozen entries at most.
    ListNode* last = head_;
    while (last->next) last = last->next;
    last->next = node;
    ++count_;
}

void* LinkedList::at(unsigned i) const {
    ListNode* node = head_;
    for (unsigned k = 0; k < i && node; ++k) node = node->next;
    return node ? node->data : nullptr;
}

ListNode* LinkedList::tail() const {
    ListNode* node = head_;
    while (node && node->next) node = node->next;
    return node;
}

void LinkedList::clear() {
    while (head_) {
        ListNode* next = head_->next;
        delete head_;
        head_ = next;
    }
    count_ = 0;
}
