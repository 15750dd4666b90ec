/*
 * Checks two growing lists that differ in what they own. LinkedList stores bare pointers, so the
 * caller keeps the objects alive and clear drops the nodes alone, while StringList stores its own
 * copy of the text. Both can be cleared when empty and filled again after a clear.
 */
#include <gtest/gtest.h>

#include "base/linked_list.h"
#include "base/string_list.h"

namespace {

TEST(LinkedList, PushBackAtAndTail) {
    LinkedList list;
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.tail(), nullptr);

    int values[3] = {10, 20, 30};
    list.pushBack(&values[0]);
    ASSERT_NE(list.tail(), nullptr);
    EXPECT_EQ(list.tail()->data, &values[0]);
    EXPECT_EQ(list.tail()->next, nullptr);

    list.pushBack(&values[1]);
    list.pushBack(&values[2]);
    EXPECT_EQ(list.count(), 3u);
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(list.at(i), &values[i]) << i;
    EXPECT_EQ(list.tail()->data, &values[2]);
}

TEST(LinkedList, ClearLeavesTheData) {
    LinkedList list;
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.tail(), nullptr);

    int values[4] = {1, 2, 3, 4};
    for (int& v : values) list.pushBack(&v);
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.tail(), nullptr);
    EXPECT_EQ(values[3], 4);  // a stack object: deleting it would be caught by the sanitizer

    // After a clear this push must start a new chain; a tail left over from before would hook it
    // to a removed node.
    list.pushBack(&values[2]);
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(list.at(0), &values[2]);
}

TEST(StringList, AddCopies) {
    StringList list;
    {
        GameString name("first");
        list.add(name);
        // Changes name after it was added, and the end of the scope then destroys it, so the list
        // needs a copy to still give "first".
        name.append('!');
        list.add(GameString("second"));
    }
    ASSERT_EQ(list.count(), 2u);
    EXPECT_STREQ(list.at(0).text(), "first");
    EXPECT_STREQ(list.at(1).text(), "second");
}

TEST(StringList, ClearStartsAgainAtZero) {
    StringList list;
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    for (const char* s : {"a", "b", "c"}) list.add(GameString(s));
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    list.add(GameString("again"));
    ASSERT_EQ(list.count(), 1u);
    EXPECT_STREQ(list.at(0).text(), "again");
}

}  // namespace
