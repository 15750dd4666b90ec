#pragma once
// A list of strings it owns: add stores a copy.
#include "base/game_string.h"
#include "base/linked_list.h"

class StringList {
public:
    StringList();
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;
    virtual ~StringList();  // clear

    unsigned count() const;
    const GameString& at(unsigned i) const;  // i must be below count
    void add(const GameString& text);
    void add(GameString&& text);  // takes the text's block instead of a copy
    void clear();                 // deletes the strings from index 0 on, then the nodes

private:
    LinkedList strings_;
};
