// Tables in numbered work areas, as the program uses them. Every operation
// acts on one area's table; errors go through the error box (error_box.h)
// and, when the user goes on, the operation ends as its comment says.
#ifndef TARNWICK_PLATFORM_WORK_AREAS_H_
#define TARNWICK_PLATFORM_WORK_AREAS_H_

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>


namespace platform {

class DbfTable;
class IndexFile;

// A field's value on the current record (the phantom record: blanks / 0).
struct FieldValue {
  char type = 'C';         // 'C', 'N', 'F', 'D', 'L', 'M'
  std::string text;        // the raw field bytes (character fields padded)
  double number = 0;       // numeric fields: the value of the text
  int width = 0;
  int decimals = 0;
};

// One record of a structure table: a field of the table made from it.
struct StructureField {
  std::string_view name;
  std::string_view type;  // "C", "N", ... in either case
  int length;
  int decimals = 0;       // FIELD_DEC is left blank when 0
};

class WorkArea {
 public:
  WorkArea();
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  bool Used() const;
  std::string alias() const;

  // `dbusearea`: closes the open table (with its indexes), opens the table
  // file ("dbf" added to a name without extension) for exclusive use, no
  // index, on record 1 (or the end of an empty table). A missing file, a file
  // that is not a table (326), or one held open elsewhere is reported through
  // the error box; the area then holds no table. Returns Used().
  bool Use(std::string_view name);
  // `__dbcreate` with no source: the empty structure table FIELD_NAME C10,
  // FIELD_TYPE C1, FIELD_LEN N3, FIELD_DEC N4, replacing a file of that name,
  // left open here.
  bool CreateStructure(std::string_view name);
  // The same, then one record per field of `fields` (FIELD_NAME,
  // FIELD_TYPE, FIELD_LEN, and FIELD_DEC when not 0); left open here. The
  // one way every table is described, by the program, its tools and tests.
  bool CreateStructure(std::string_view name, std::span<const StructureField> fields);
  // `__dbcreate` from a structure table: reads its records in order (one
  // field each), closes it, creates the new table (replacing a file of that
  // name), leaves it open, empty, here.
  bool CreateFrom(std::string_view name, std::string_view structure_name);
  // Closes the table and its indexes (header committed).
  void Close();

  // Record pointer. On an area without a table these do nothing and Eof()
  // is true.
  void GoTop();
  void GoTo(long recno);
  void Skip();  // `dbskip(1)`
  bool Eof() const;
  long RecNo() const;
  long RecCount() const;
  bool Deleted() const;

  // Fields of the current record, found by name without regard to case.
  bool HasField(std::string_view name) const;
  // A missing field raises error 306 (and gives a blank character value).
  FieldValue Get(std::string_view name);
  // Replacing: character values padded or cut (205 when longer even without
  // trailing blanks; the cut value is then stored); numeric values rounded
  // half away from zero to the field's decimals, right-aligned (205 when too
  // wide; the field is then left blank). A missing field raises 306.
  void Replace(std::string_view name, std::string_view text);
  void Replace(std::string_view name, double value);

  // `dbappend`: a blank record after the last, written at once, current.
  void Append();
  // `dbdelete`: the current record's flag becomes '*'.
  void Delete();
  // `dbeval` from the top in the controlling order to the end, deleted
  // records included; `condition` may be empty. Ends at the end of the table.
  void Eval(const std::function<void()>& action,
            const std::function<bool()>& condition = {});
  // `__dbpack`: removes records marked deleted, reopens, rebuilds every open
  // index from its key text, goes to the top.
  void Pack();
  // `__dbcopy` to a new table of the same structure (every record from the
  // top in the controlling order, record bytes as stored, delete flags kept;
  // a memo file is copied alongside). The area ends at the end of its table.
  // An area without a table reports the missing table.
  void CopyTo(std::string_view name);
  // `__dbappsdf`: the fixed-width text import of a text file into the table.
  void AppendSdf(std::string_view file_name);
  // `__dbappsdf` into the empty table of one character field, then `dbeval`
  // deleting every record whose field does not hold tags[k], k the first of
  // `tags` (at most 8) that some record holds (the last when none does),
  // then `__dbpack`: the same table, header included, in one pass over the
  // text file, writing only the records that hold a tag. Returns k; or -1,
  // with nothing reported and no record appended, when a line would not fit
  // the field or the table is not such a table: then run the three steps.
  int AppendSdfHolding(std::string_view file_name, std::span<const std::string_view> tags);

  // `dbcreatein`: closes open indexes, creates "<name>.idx" on the key text
  // (for instance "substr(so,1,100)" or "upper(substr(title,1,100))"),
  // makes it the controlling order and goes to its first entry. When the file
  // cannot be created: warning 902, no index, the area on the phantom record
  // with Eof() false.
  void CreateIndex(std::string_view name, std::string_view key_text);
  bool HasIndex() const;
  // Key length of the controlling index (0 without one).
  int IndexKeyLength() const;
  // `dbseek`: the first entry whose key begins with `text` (compared on
  // min(len, key length) unsigned bytes). Without an index: error 415.
  bool Seek(std::string_view text);
  bool Found() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether the index file "<name>.idx" can be made: it is created empty the
// way creating an index creates it; nothing is reported.
bool IndexFileCreatable(std::string_view name);

// Work areas 1 to 3; exactly one is selected.
class WorkAreas {
 public:
  WorkAreas();
  ~WorkAreas();
  // `dbselectar`: selects area n (1 to 3) and returns it.
  WorkArea& Select(int n);
  WorkArea& Current() { return *areas_[selected_ - 1]; }
  WorkArea& Area(int n) { return *areas_[n - 1]; }
  int selected() const { return selected_; }
  // `dbcloseall`.
  void CloseAll();

 private:
  std::array<std::unique_ptr<WorkArea>, 3> areas_;
  int selected_ = 1;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_WORK_AREAS_H_
