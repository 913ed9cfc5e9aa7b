// The table, iteration and type commands through the VM.
#include <algorithm>
#include <string>
#include <vector>

#include "support/command_fixture.h"
#include "system/generic_for.h"

namespace tembrovia {
namespace {

using TableCommandsTest = CommandTest;

// The items 0..n-1 of the global `name`, as text ("a b c").
std::string Items(CommandFixture& fx, const char* name) {
  const ScriptValue list = fx.Global(name);
  std::string text;
  for (size_t i = 0; i < list.ItemCount(); ++i) {
    const ScriptValue& item = *list.Item(static_cast<double>(i));
    if (i > 0) text += ' ';
    // Strings print as they are and numbers as integers, so 1.5 would show as 1.
    text += item.type == TagString ? item.text : std::to_string(static_cast<int>(item.number));
  }
  return text;
}

// Wraps the numbers as a list argument whose items start at index 0.
Arg Numbers(std::vector<double> values) {
  std::vector<Arg> items(values.begin(), values.end());
  return Arg::List(std::move(items));
}

TEST_F(TableCommandsTest, ItemsEndAtTheFirstNil) {
  const Arg holey = Arg::Table({{0, "a"}, {1, "b"}, {3, "d"}});
  // Counting stops at the first missing index: 0 and 1 exist and 2 does not, so ListItems gives 2
  // and Unpack two values, though 3 is set. InsertItem appends at index 2, joining 3 into one run.
  EXPECT_EQ(fx.Call("ListItems", {holey}).number(0), 2);
  EXPECT_EQ(fx.Call("Unpack", {holey}).count(), 2u);
  fx.SetGlobal("t", holey);
  fx.Call("InsertItem", {Arg::Global("t"), "c"});
  EXPECT_EQ(Items(fx, "t"), "a b c d");
  // Counting starts at index 0, so a table without item 0 has no items.
  EXPECT_EQ(fx.Call("ListItems", {Arg::Table({{1, "x"}})}).number(0), 0);
  EXPECT_EQ(fx.Call("ListItems", {"x"}).error, ERR_TABEXPECTED);
}

TEST_F(TableCommandsTest, InsertAndRemove) {
  struct Case {
    const char* command;
    std::vector<Arg> extra;
    std::string after;
    std::string removed;
  };
  // The list is reset to a b c before each case. An insert index past the end, or a negative one,
  // appends. RemoveItem without an index or past the end removes the last item and returns it.
  const Case cases[] = {
      {"InsertItem", {"v", 0}, "v a b c", ""},
      {"InsertItem", {"v", 1}, "a v b c", ""},
      {"InsertItem", {"v", 10}, "a b c v", ""},
      {"InsertItem", {"v", -5}, "a b c v", ""},
      {"InsertItem", {"v"}, "a b c v", ""},
      {"RemoveItem", {}, "a b", "c"},
      {"RemoveItem", {0}, "b c", "a"},
      {"RemoveItem", {1}, "a c", "b"},
      {"RemoveItem", {7}, "a b", "c"},
  };
  for (const Case& c : cases) {
    fx.SetGlobal("t", Arg::List({"a", "b", "c"}));
    std::vector<Arg> args{Arg::Global("t")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CallResult r = fx.Call(c.command, args);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(Items(fx, "t"), c.after) << c.command;
    if (!c.removed.empty()) {
      EXPECT_EQ(r.string(0), c.removed);
    }
    // n one-letter items print as 2n-1 characters, so size/2+1 is n; "a b c v" has 7 characters,
    // giving 4. The key count must match, so a shifted tail leaves no duplicate behind.
    EXPECT_EQ(fx.Global("t").keys.size(), c.after.size() / 2 + 1) << "no stale item is left";
  }
  // Removing from an empty list returns nothing.
  EXPECT_EQ(fx.Call("RemoveItem", {Arg::List({})}).count(), 0u);
}

TEST_F(TableCommandsTest, UnpackGivesEveryItem) {
  const CallResult r = fx.Call("Unpack", {Arg::List({"a", 2, Arg::List({})})});
  ASSERT_EQ(r.count(), 3u);
  EXPECT_EQ(r.string(0), "a");
  EXPECT_EQ(r.number(1), 2);
  EXPECT_EQ(r.value(2).type, TagTable);
  // More items than a command may return (or the stack hold) fail instead of misreading.
  std::vector<double> many(1500, 1.0);
  // 1500 items are more than Unpack can push, so it fails with ERR_STACK.
  EXPECT_EQ(fx.Call("Unpack", {Numbers(many)}).error, ERR_STACK);
}

TEST_F(TableCommandsTest, Concat) {
  const Arg list = Numbers({1, 2, 3});
  // The optional third and fourth arguments are the first and last index, inclusive. (1,1) gives
  // "2", start 1 runs to the end, and a start after the end gives an empty string. A last index
  // past the items reaches nil and fails like a table item does.
  EXPECT_EQ(fx.Call("Concat", {list, ", "}).string(0), "1, 2, 3");
  EXPECT_EQ(fx.Call("Concat", {list}).string(0), "123");
  EXPECT_EQ(fx.Call("Concat", {list, ", ", 1, 1}).string(0), "2");
  EXPECT_EQ(fx.Call("Concat", {list, "-", 1}).string(0), "2-3");
  EXPECT_EQ(fx.Call("Concat", {list, "-", 2, 1}).string(0), "");
  EXPECT_EQ(fx.Call("Concat", {Arg::List({})}).string(0), "");
  EXPECT_EQ(fx.Call("Concat", {Arg::List({"a", 1.5})}).string(0), "a1.5");
  EXPECT_EQ(fx.Call("Concat", {Arg::List({"a", Arg::List({})})}).error, ERR_STRINGEXPECTED);
  EXPECT_EQ(fx.Call("Concat", {list, "", 0, 5}).error, ERR_STRINGEXPECTED);
  EXPECT_EQ(fx.Call("Concat", {list, "", 0, 5}).message, "String expected!");
}

TEST_F(TableCommandsTest, SortWithoutComparator) {
  struct Case {
    Arg list;
    std::string sorted;
  };
  const Case cases[] = {
      {Arg::List({"b", "A", "c"}), "A b c"},
      {Numbers({5, 3, 9, 1, 7, 2, 8, 6, 4, 0}), "0 1 2 3 4 5 6 7 8 9"},
      {Arg::List({"b", "a", "", "0"}), "a b  0"},  // the count stops at the empty string
      {Arg::List({"ab", "a", "\xE4", "\xC4" "a"}), "a ab \xE4 \xC4" "a"},
      {Numbers({2, 1}), "1 2"},
      {Numbers({}), ""},
  };
  for (const Case& c : cases) {
    fx.SetGlobal("t", c.list);
    // Sort works in place and returns nothing.
    const CallResult r = fx.Call("Sort", {Arg::Global("t")});
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.count(), 0u);
    EXPECT_EQ(Items(fx, "t"), c.sorted);
  }
  // A number and a string can't be compared.
  EXPECT_EQ(fx.Call("Sort", {Arg::List({1, "a"})}).error, ERR_NUMSTRCMP);
}

// A comparator gets two items and returns whether the first goes before the second; this one puts
// larger numbers first.
int Descending(VMState* state) {
  PushNumber(state, ToNumber(state, 1) > ToNumber(state, 2) ? 1 : 0);
  return 1;
}

int TextBefore(VMState* state) {
  PushNumber(state, std::string(ToString(state, 1)) < ToString(state, 2) ? 1 : 0);
  return 1;
}

// Says every item goes before every other, an inconsistent order that Sort reports as
// ERR_SORTFUNC.
int AlwaysBefore(VMState* state) {
  PushNumber(state, 1);
  return 1;
}

TEST_F(TableCommandsTest, SortWithAComparator) {
  fx.SetGlobal("t", Numbers({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5}));
  ASSERT_TRUE(fx.Call("Sort", {Arg::Global("t"), Arg::Function(Descending)}).ok());
  EXPECT_EQ(Items(fx, "t"), "9 6 5 5 5 4 3 3 2 1 1");
  // The comparator sees every item, empty strings included.
  fx.SetGlobal("t", Arg::List({"", "b", "a"}));
  ASSERT_TRUE(fx.Call("Sort", {Arg::Global("t"), Arg::Function(TextBefore)}).ok());
  // Ascending text order with the empty string first; the leading space in the expectation is that
  // empty item.
  EXPECT_EQ(Items(fx, "t"), " a b");
  // An explicit nil or a number in the comparator slot is refused, unlike an omitted argument.
  EXPECT_EQ(fx.Call("Sort", {Arg::Global("t"), kNil}).error, ERR_FUNCEXPECTED);
  EXPECT_EQ(fx.Call("Sort", {Numbers({4, 3, 2, 1}), Arg::Function(AlwaysBefore)}).error, ERR_SORTFUNC);
  EXPECT_EQ(fx.Call("Sort", {Numbers({1}), 5}).error, ERR_FUNCEXPECTED);
}

TEST(TableCommands, AFailingComparatorIsSortsErrorAndLeavesTheStopFlag) {
  CommandFixture fx;
  fx.SetGlobal("t", Arg::List({3, 1, 2}));
  // The script only builds the comparator closure and stores it in the global compare.
  ASSERT_TRUE(fx.Run(R"(
        makeclosure r0, compare
        writeglobal r0, "compare"
        return r0, 1
    .function compare
        .params 2
        call Error, "comparator failed"
        return r0, 1
    .end
  )").ok());
  // The comparator's Error becomes Sort's error with its message. Afterwards the stop flag is
  // clear and the callback depth is back to 0, so the state can run further commands.
  const CallResult failed = fx.Call("Sort", {Arg::Global("t"), Arg::Global("compare")});
  EXPECT_EQ(failed.error, ERR_ERRORCALLED);
  EXPECT_EQ(failed.message, "comparator failed");
  EXPECT_FALSE(GetStopFlag(fx.state()));
  EXPECT_EQ(GetCallbackDepth(fx.state()), 0);
}

TEST_F(TableCommandsTest, CopyTableCopiesNestedTables) {
  fx.SetGlobal("inner", Arg::List({"x"}));
  fx.SetGlobal("t", Arg::Table({{"a", 1}, {"sub", Arg::Global("inner")}, {Arg::Global("inner"), "key"}}));
  const ScriptValue copy = fx.Call("CopyTable", {Arg::Global("t")}).value(0);
  const ScriptValue inner = fx.Global("inner");
  // Tables found as values are copied, but table keys stay the same objects, and a table reached
  // twice is copied twice, so the copy does not keep sharing.
  EXPECT_NE(copy.pointer, fx.Global("t").pointer);
  EXPECT_EQ(copy.Field("a")->number, 1);
  const ScriptValue* sub = copy.Field("sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(sub->pointer, inner.pointer);
  EXPECT_EQ(sub->Item(0)->text, "x");
  // Keys are used as they are.
  bool key_kept = false;
  for (const ScriptValue& key : copy.keys) key_kept |= key.pointer == inner.pointer;
  EXPECT_TRUE(key_kept);
  // A table met twice is copied twice.
  fx.SetGlobal("shared", Arg::Table({{"p", Arg::Global("inner")}, {"q", Arg::Global("inner")}}));
  const ScriptValue twice = fx.Call("CopyTable", {Arg::Global("shared")}).value(0);
  EXPECT_NE(twice.Field("p")->pointer, twice.Field("q")->pointer);
}

TEST_F(TableCommandsTest, CopyTableOfATableThatContainsItselfFails) {
  VMState* state = fx.state();
  NewTable(state);
  NewTable(state);
  // The stack is now outer, inner, outer. The first SetField stores outer as inner.up and pops it,
  // and the second stores inner as outer.down.
  PushValue(state, -2);
  SetField(state, -2, "up");  // inner.up = outer
  SetField(state, -2, "down");  // outer.down = inner
  SetGlobal(state, "loop");
  // Each table leads back to the other, so a recursive copy never reaches a leaf and must end in
  // ERR_STACK.
  EXPECT_EQ(fx.Call("CopyTable", {Arg::Global("loop")}).error, ERR_STACK);
  // So does nesting deeper than the stack allows.
  NewTable(state);
  // Each round pushes a new table, Insert moves it below the previous one, and SetField stores the
  // previous one as its next. That leaves the new table on top, heading a chain 5000 deep.
  for (int i = 0; i < 5000; ++i) {
    NewTable(state);
    Insert(state, -2);
    SetField(state, -2, "next");
  }
  SetGlobal(state, "deep");
  EXPECT_EQ(fx.Call("CopyTable", {Arg::Global("deep")}).error, ERR_STACK);
}

// Filled by Visit with one key=value entry per call, in call order.
std::vector<std::string> g_visits;

// Returning a value ends the iteration and makes that value the command's result; returning 0 lets
// it go on.
int Visit(VMState* state) {
  g_visits.push_back(std::string(ToString(state, 1)) + "=" + ToString(state, 2));
  if (std::string(ToString(state, 2)) == "stop") {
    PushString(state, "stopped");
    return 1;
  }
  return 0;
}

// Returns an error code instead of a result count, and the iteration fails with that code.
int FailVisit(VMState*) { return ERR_WRONGUSAGE; }

TEST_F(TableCommandsTest, ForEachIAndForEach) {
  g_visits.clear();
  EXPECT_EQ(fx.Call("ForEachI", {Arg::List({"a", "b", "c"}), Arg::Function(Visit)}).count(), 0u);
  // ForEachI passes index and value starting from 0; the next call stops at "stop" after two
  // visits.
  EXPECT_EQ(g_visits, (std::vector<std::string>{"0=a", "1=b", "2=c"}));
  g_visits.clear();
  const CallResult stopped = fx.Call("ForEachI", {Arg::List({"a", "stop", "c"}), Arg::Function(Visit)});
  EXPECT_EQ(stopped.string(0), "stopped");
  EXPECT_EQ(g_visits.size(), 2u);
  g_visits.clear();
  EXPECT_EQ(fx.Call("ForEach", {Arg::Table({{"k", "v"}, {0, "w"}}), Arg::Function(Visit)}).count(), 0u);
  // ForEach's order isn't fixed, so the visits are sorted before comparing.
  std::sort(g_visits.begin(), g_visits.end());
  EXPECT_EQ(g_visits, (std::vector<std::string>{"0=w", "k=v"}));
  EXPECT_EQ(fx.Call("ForEach", {Arg::Table({{"k", "stop"}}), Arg::Function(Visit)}).string(0), "stopped");
  EXPECT_EQ(fx.Call("ForEach", {Arg::Table({{"k", 1}}), Arg::Function(FailVisit)}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("ForEachI", {Arg::List({1}), Arg::Function(FailVisit)}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("ForEach", {Arg::List({1}), 5}).error, ERR_FUNCEXPECTED);
}

// Runs a generic for loop with the named iterator over the table and returns the lines it printed.
std::string Loop(CommandFixture& fx, const char* iterator, const Arg& table) {
  return testing::GenericForOutput(fx, iterator, {table});
}

TEST_F(TableCommandsTest, PairsAndIPairsDriveGenericForLoops) {
  // ipairs stops at the gap at index 2 and never yields the string key.
  EXPECT_EQ(Loop(fx, "ipairs", Arg::Table({{0, "a"}, {1, "b"}, {3, "d"}, {"k", "v"}})), "0 a\n1 b\n");
  const std::string all = Loop(fx, "pairs", Arg::Table({{0, "a"}, {"k", "v"}}));
  EXPECT_TRUE(all == "0 a\nk v\n" || all == "k v\n0 a\n") << all;
  // IPairs returns the ipairs function, the table and -1, so the first step asks for index 0.
  // Given an index, it takes the next step itself, and past the last item it returns nothing.
  const CallResult triple = fx.Call("IPairs", {Arg::List({})});
  ASSERT_EQ(triple.count(), 3u);
  EXPECT_EQ(triple.value(0).pointer, fx.Global("ipairs").pointer);
  EXPECT_EQ(triple.number(2), -1);
  const CallResult step = fx.Call("IPairs", {Arg::List({"a", "b"}), kNil});
  EXPECT_EQ(step.number(0), 1);
  EXPECT_EQ(step.string(1), "b");
  EXPECT_EQ(fx.Call("IPairs", {Arg::List({"a", "b"}), 1}).count(), 0u);
  // Pairs returns nextitem, the table and nil as the starting key.
  const CallResult pairs = fx.Call("Pairs", {Arg::List({})});
  ASSERT_EQ(pairs.count(), 3u);
  EXPECT_EQ(pairs.value(0).pointer, fx.Global("nextitem").pointer);
  EXPECT_TRUE(pairs.value(2).is_nil());
}

TEST_F(TableCommandsTest, NextItem) {
  fx.SetGlobal("t", Arg::Table({{"only", 7}}));
  // NextItem with no key gives the first pair. After the last key it returns a single nil, and a
  // key not in the table is an error.
  const CallResult first = fx.Call("NextItem", {Arg::Global("t")});
  ASSERT_EQ(first.count(), 2u);
  EXPECT_EQ(first.string(0), "only");
  EXPECT_EQ(first.number(1), 7);
  const CallResult end = fx.Call("NextItem", {Arg::Global("t"), "only"});
  ASSERT_EQ(end.count(), 1u);
  EXPECT_TRUE(end.value(0).is_nil());
  EXPECT_EQ(fx.Call("NextItem", {Arg::Global("t"), "missing"}).error, ERR_INVNEXTKEY);
}

int Index(VMState* state) {
  PushString(state, "from __index");
  return 1;
}

TEST_F(TableCommandsTest, RawAccessAndMetatables) {
  VMState* state = fx.state();
  NewTable(state);
  NewTable(state);
  PushNativeFunction(state, Index);
  SetField(state, -2, "__index");
  SetMetatable(state, -2);
  SetGlobal(state, "t");
  // t's metatable has an __index function that answers missing keys, but RawGet bypasses it and
  // sees nil.
  EXPECT_TRUE(fx.Call("RawGet", {Arg::Global("t"), "x"}).value(0).is_nil());
  const CallResult set = fx.Call("RawSet", {Arg::Global("t"), "x", 5});
  EXPECT_EQ(set.value(0).pointer, fx.Global("t").pointer);
  EXPECT_EQ(fx.Call("RawGet", {Arg::Global("t"), "x"}).number(0), 5);
  // RawEqual compares tables by identity and strings by value.
  EXPECT_EQ(fx.Call("RawEqual", {Arg::Global("t"), Arg::Global("t")}).number(0), 1);
  EXPECT_EQ(fx.Call("RawEqual", {Arg::List({}), Arg::List({})}).number(0), 0);
  EXPECT_EQ(fx.Call("RawEqual", {"a", "a"}).number(0), 1);

  EXPECT_TRUE(fx.Call("GetMetaTable", {Arg::List({})}).value(0).is_nil());
  EXPECT_EQ(fx.Call("GetMetaTable", {Arg::Global("t")}).value(0).Field("__index")->type, TagFunction);
  fx.SetGlobal("plain", Arg::List({}));
  fx.SetGlobal("guard", Arg::Table({{"__metatable", "locked"}}));
  // With __metatable set, GetMetaTable returns that field instead of the metatable, and
  // SetMetaTable refuses to replace it.
  EXPECT_EQ(fx.Call("SetMetaTable", {Arg::Global("plain"), Arg::Global("guard")}).value(0).pointer,
            fx.Global("plain").pointer);
  EXPECT_EQ(fx.Call("GetMetaTable", {Arg::Global("plain")}).string(0), "locked");
  EXPECT_EQ(fx.Call("SetMetaTable", {Arg::Global("plain"), kNil}).error, ERR_PROTMETATABLE);
  EXPECT_EQ(fx.Call("SetMetaTable", {Arg::Global("t"), 5}).error, ERR_TABLEORNIL);
  ASSERT_TRUE(fx.Call("SetMetaTable", {Arg::Global("t"), kNil}).ok());
  EXPECT_TRUE(fx.Call("GetMetaTable", {Arg::Global("t")}).value(0).is_nil());
}

TEST_F(TableCommandsTest, GetTypeAndIIf) {
  int anchor = 0;
  // Each value paired with the code GetType returns; a function comes from the gettype global, and
  // a host pointer is light userdata.
  const std::pair<Arg, double> types[] = {
      {kNil, 0},   {1, 2},   {"s", 3}, {Arg::List({}), 4}, {Arg::Global("gettype"), 5},
      {Arg::Handle(&anchor), 9}, {true, 255},
  };
  for (const auto& [value, type] : types) EXPECT_EQ(fx.Call("GetType", {value}).number(0), type);
  EXPECT_EQ(fx.Call("GetConstant", {"#LIGHTUSERDATA"}).number(0), 9);

  struct Case {
    Arg condition;
    double result;
  };
  // 0, the empty string and nil pick the third argument. The string "0", negative and fractional
  // numbers pick the second, and a table is a type error.
  const Case cases[] = {{0, 2}, {"", 2}, {kNil, 2}, {"0", 1}, {-1, 1}, {0.5, 1}};
  for (const Case& c : cases) EXPECT_EQ(fx.Call("IIf", {c.condition, 1, 2}).number(0), c.result);
  EXPECT_EQ(fx.Call("IIf", {Arg::List({}), 1, 2}).error, ERR_WRONGDTYPE);
  EXPECT_EQ(fx.Call("IIf", {Arg::List({}), 1, 2}).message, "Wrong data type specified!");
}

}  // namespace
}  // namespace tembrovia
