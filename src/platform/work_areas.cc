#include "platform/work_areas.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/dbf_table.h"
#include "platform/error_box.h"
#include "platform/field_encoding.h"
#include "platform/index_file.h"
#include "platform/key_expression.h"
#include "platform/low_file.h"
#include "platform/number_text.h"
#include "platform/sdf_filtered_import.h"
#include "platform/sdf_line_reader.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr size_t kNoEntry = std::numeric_limits<size_t>::max();
// A key text that is no expression we know (a fault of the program).
constexpr int kErrKeySyntax = 1449;

void Raise(int code, std::string description, const char* operation) {
  RaiseError({"DBF", code, std::move(description), operation, ""});
}

std::string AliasOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return Upper(base);
}

// A table file that another program holds open (locked).
void RaiseInUse(const std::string& path, const char* operation) {
  Raise(kErrTableInUse, "table in use elsewhere: " + path, operation);
}

// Reports a failed create.
void ReportCreate(DbfCreateStatus status, const std::string& path, const char* operation) {
  switch (status) {
    case DbfCreateStatus::kOk:
      return;
    case DbfCreateStatus::kMemoNotWritten:
      RaiseError({"BASE", kErrFileWrite, "file write error: " + MemoPath(path), "FWRITE", ""});
      return;
    case DbfCreateStatus::kLocked:
      RaiseInUse(path, operation);
      return;
    case DbfCreateStatus::kInvalidStructure:
      Raise(kErrFileOpen, "create error: " + path + " (structure cannot be written)", operation);
      return;
    case DbfCreateStatus::kHeaderNotWritten:
      Raise(kErrFileWrite, "write error: " + path, operation);
      return;
    case DbfCreateStatus::kCannotCreate:
      Raise(kErrFileOpen, "create error: " + path, operation);
      return;
  }
}

// Reports a failed open; true when the table may be used (with a warning
// for a foreign one).
bool ReportOpen(DbfOpenStatus status, const std::string& path, const char* operation) {
  switch (status) {
    case DbfOpenStatus::kOk:
      return true;
    case DbfOpenStatus::kForeign:
      RaiseWarning(kErrNotATable, "table written by another program: " + path);
      return true;
    case DbfOpenStatus::kMissing:
      Raise(kErrFileOpen, "open error: " + path, operation);
      return false;
    case DbfOpenStatus::kNotATable:
      Raise(kErrNotATable, "not a table file: " + path, operation);
      return false;
    case DbfOpenStatus::kLocked:
      RaiseInUse(path, operation);
      return false;
    case DbfOpenStatus::kMemoMissing:
      Raise(kErrFileOpen, "open error: " + MemoPath(path), operation);
      return false;
  }
  return false;
}

// Stores `value` in the character field at `out`; raises 205 first when it
// overflows (the cut value is stored when the user goes on).
void PutCharacter(char* out, const DbfField& field, std::string_view value, const char* operation) {
  size_t trimmed = 0;
  if (value.size() <= static_cast<size_t>(field.width)) {
    EncodeCharacter(out, field.width, value, &trimmed);
    return;
  }
  std::string cut(static_cast<size_t>(field.width), ' ');
  if (!EncodeCharacter(cut.data(), field.width, value, &trimmed)) {
    Raise(kErrFieldOverflow, CharacterOverflowText(value, trimmed, field.width), operation);
  }
  std::memcpy(out, cut.data(), cut.size());
}

// Stores `value` in the numeric field at `out`; raises 205 and leaves the
// field blank when its digits do not fit.
void PutNumber(char* out, const DbfField& field, double value, const char* operation) {
  std::string digits;
  if (EncodeNumber(out, field.width, field.decimals, value, &digits)) return;
  Raise(kErrFieldOverflow, NumericOverflowText(digits, field.width, field.decimals), operation);
  std::memset(out, ' ', static_cast<size_t>(field.width));
}

bool IsNumeric(const DbfField& f) { return f.type == 'N' || f.type == 'F'; }

}  // namespace

struct WorkArea::State {
  std::unique_ptr<DbfTable> table;
  std::string alias;
  std::unique_ptr<IndexFile> index;
  std::unique_ptr<KeyExpression> key;
  bool index_dirty = false;
  long recno = 0;
  bool eof = true;
  bool found = false;
  size_t index_pos = kNoEntry;  // the current record's entry, when known

  // The table for operation `op`; raises 430 on an area without one.
  DbfTable* TableFor(const char* op) {
    if (!table) {
      Raise(kErrNoTable, "workarea not in use", op);
      return nullptr;
    }
    return table.get();
  }
  // Raises error 104, naming operation `op`, once for every write of the
  // table's file that failed since the last report. A failed write may have
  // taken the table's last records: the index and the record pointer let go
  // of them first, so that whatever the user answers, nothing refers to a
  // record that is gone.
  void ReportFailedWrites(const char* op) {
    if (!table) return;
    int failed = table->TakeFailedWrites();
    if (failed == 0) return;
    const long count = table->record_count();
    DropEntriesPast(count);
    if (recno > count) Phantom();
    for (; failed > 0; --failed) Raise(kErrFileWrite, "write error: " + table->path(), op);
  }
  // Appends a blank record to the table. A window write that failed on the
  // way took the records after those its file kept (the new record is
  // numbered after them): their index entries go with them.
  long AppendRecord() {
    const long appended = table->Append();
    DropEntriesPast(appended - 1);
    return appended;
  }
  // Entries of the records after record `records`, which a failed write
  // took, leave the index.
  void DropEntriesPast(long records) {
    if (!index || index->size() <= static_cast<size_t>(records)) return;
    index->RemovePast(records);
    index_dirty = true;
    index_pos = kNoEntry;
  }
  // Raises error 104 for an index file that did not take every byte;
  // false when the file could not be made at all.
  bool ReportIndexWrite(IndexWriteStatus status, const char* op) {
    if (status == IndexWriteStatus::kWriteFailed) {
      Raise(kErrFileWrite, "write error: " + index->path(), op);
    }
    return status != IndexWriteStatus::kCannotCreate;
  }
  bool OnRecord() const { return table && recno >= 1 && recno <= table->record_count(); }
  void Phantom() {
    recno = table ? table->record_count() + 1 : 0;
    eof = true;
    index_pos = kNoEntry;
  }
  void At(long n) {
    recno = n;
    eof = false;
    index_pos = kNoEntry;
  }
  // Writes a changed index (a file that cannot be made is left as it is).
  void CloseIndex(const char* op) {
    if (index && index_dirty) ReportIndexWrite(index->Write(), op);
    index.reset();
    key.reset();
    index_dirty = false;
    index_pos = kNoEntry;
  }
  void Adopt(std::unique_ptr<DbfTable> t, const std::string& path) {
    table = std::move(t);
    alias = AliasOf(path);
    found = false;
    if (table->record_count() > 0) {
      At(1);
    } else {
      Phantom();
    }
  }
  // `dbskip(1)` in the controlling order.
  void Skip() {
    if (!table) return;
    if (!OnRecord()) {
      Phantom();
      return;
    }
    if (!index) {
      if (recno < table->record_count()) {
        At(recno + 1);
      } else {
        Phantom();
      }
      return;
    }
    // Find the current record's own entry, then take the next one.
    size_t next;
    if (index_pos < index->size() && index->RecNo(index_pos) == recno) {
      next = index_pos + 1;
    } else {
      std::string current_key = key->Evaluate(table->Record(recno));
      DropEntriesPast(table->record_count());  // the read may have moved the window
      size_t at = index->Find(current_key, recno);
      bool own = at < index->size() && index->RecNo(at) == recno;
      next = own ? at + 1 : at;
    }
    if (next < index->size()) {
      At(index->RecNo(next));
      index_pos = next;
    } else {
      Phantom();
    }
  }
  // Fills the index from every record, deleted ones included.
  void BuildIndex() {
    index->Clear();
    index->Reserve(static_cast<size_t>(table->record_count()));
    for (long r = 1; r <= table->record_count(); ++r) {
      const char* record = table->Record(r);
      if (record == nullptr) break;  // taken by a failed write, with the ones after it
      index->Add(key->Evaluate(record), r);
    }
    index->Sort();
    index_pos = kNoEntry;
  }
  // The field `name` of the table, or null after raising 430 (no table) or
  // 306 (no such field).
  const DbfField* FieldToReplace(std::string_view name) {
    DbfTable* t = TableFor("FIELDPUT");
    if (t == nullptr) return nullptr;
    int at = t->FieldIndex(name);
    if (at < 0) {
      Raise(kErrNoSuchField, "no such field: " + std::string(name), "FIELDPUT");
      return nullptr;
    }
    return &t->fields()[static_cast<size_t>(at)];
  }
  // Writes a field's new bytes into the current record and keeps the index
  // entry in step when the key uses that field.
  void Store(const DbfField& f, const std::string& bytes) {
    int at = static_cast<int>(&f - table->fields().data());
    std::string old_key;
    bool rekey = index && key->UsesField(at);
    if (rekey) old_key = key->Evaluate(table->Record(recno));
    char* record = table->MutableRecord(recno);
    if (record == nullptr) return;
    std::memcpy(record + f.offset, bytes.data(), bytes.size());
    if (rekey) Rekey(old_key);
  }
  // Moves the current record's entry when its key changed.
  void Rekey(const std::string& old_key) {
    std::string new_key = key->Evaluate(table->Record(recno));
    if (new_key == old_key) return;
    index->Remove(old_key, recno);
    index->Insert(new_key, recno);
    index_dirty = true;
    index_pos = kNoEntry;
  }
};

WorkArea::WorkArea() : state_(std::make_unique<State>()) {}
WorkArea::~WorkArea() {
  // The run closes its areas before they go; a box here could not stop it.
  try {
    Close();
  } catch (const RunStopped&) {
  }
}

bool WorkArea::Used() const { return state_->table != nullptr; }
std::string WorkArea::alias() const { return state_->alias; }

bool WorkArea::Use(std::string_view name) {
  Close();
  std::string path = FileNameWith(name, ".dbf");
  DbfOpenStatus status;
  std::unique_ptr<DbfTable> table = DbfTable::Open(path, &status);
  if (!ReportOpen(status, path, "DBUSEAREA") || !table) return false;
  state_->Adopt(std::move(table), path);
  return true;
}

namespace {

// Creates the table, or reports why it could not be made.
std::unique_ptr<DbfTable> CreateTable(const std::string& path, std::vector<DbfField> fields,
                                      const char* operation) {
  DbfCreateStatus status;
  std::unique_ptr<DbfTable> table = DbfTable::Create(path, std::move(fields), &status);
  ReportCreate(status, path, operation);
  return table;
}

}  // namespace

bool WorkArea::CreateStructure(std::string_view name) {
  Close();
  std::string path = FileNameWith(name, ".dbf");
  std::vector<DbfField> fields = {
      {"FIELD_NAME", 'C', 10, 0, 0},
      {"FIELD_TYPE", 'C', 1, 0, 0},
      {"FIELD_LEN", 'N', 3, 0, 0},
      {"FIELD_DEC", 'N', 4, 0, 0},
  };
  std::unique_ptr<DbfTable> table = CreateTable(path, std::move(fields), "__DBCREATE");
  if (table) state_->Adopt(std::move(table), path);
  return Used();
}

bool WorkArea::CreateStructure(std::string_view name, std::span<const StructureField> fields) {
  if (!CreateStructure(name)) return false;
  for (const StructureField& field : fields) {
    Append();
    Replace("field_name", field.name);
    Replace("field_type", field.type);
    Replace("field_len", static_cast<double>(field.length));
    if (field.decimals != 0) Replace("field_dec", static_cast<double>(field.decimals));
  }
  return Used();
}

bool WorkArea::CreateFrom(std::string_view name, std::string_view structure_name) {
  Close();
  std::string structure_path = FileNameWith(structure_name, ".dbf");
  DbfOpenStatus status;
  std::unique_ptr<DbfTable> structure = DbfTable::Open(structure_path, &status);
  if (!ReportOpen(status, structure_path, "__DBCREATE") || !structure) return false;

  const char* names[] = {"FIELD_NAME", "FIELD_TYPE", "FIELD_LEN", "FIELD_DEC"};
  const DbfField* columns[4];
  for (int i = 0; i < 4; ++i) {
    int at = structure->FieldIndex(names[i]);
    if (at < 0) {
      Raise(kErrNoSuchField, std::string("no such field: ") + names[i], "__DBCREATE");
      return false;
    }
    columns[i] = &structure->fields()[static_cast<size_t>(at)];
  }
  std::vector<DbfField> fields;
  bool valid = true;
  for (long r = 1; r <= structure->record_count() && valid; ++r) {
    const char* record = structure->Record(r);
    auto text = [record, &columns](int i) {
      return std::string_view(record + columns[i]->offset, static_cast<size_t>(columns[i]->width));
    };
    DbfField f;
    f.name = Upper(Substr(Trim(text(0)), 1, 10));
    f.type = UpperAscii(text(1).empty() ? ' ' : text(1)[0]);
    double length = Val(text(2));
    double decimals = Val(text(3));
    valid = !f.name.empty() && length >= 0 && length <= 65535 && decimals >= 0 && decimals <= 255;
    for (char c : f.name) valid = valid && (IsAsciiAlnum(c) || c == '_');
    if (!valid) break;
    switch (f.type) {
      case 'C':
        f.width = static_cast<int>(decimals) * 256 + static_cast<int>(length);
        break;
      case 'N':
      case 'F':
        f.width = static_cast<int>(length);
        f.decimals = static_cast<int>(decimals);
        break;
      case 'D':
        f.width = 8;
        break;
      case 'L':
        f.width = 1;
        break;
      case 'M':
        f.width = 10;
        break;
      default:
        valid = false;
    }
    fields.push_back(f);
  }
  structure.reset();

  std::string path = FileNameWith(name, ".dbf");
  std::vector<DbfField> check = fields;
  if (!valid || DbfHeaderFor(check, 0).empty()) {
    Raise(kErrFileOpen, "create error: " + path + " (invalid structure)", "__DBCREATE");
    return false;
  }
  std::unique_ptr<DbfTable> table = CreateTable(path, std::move(fields), "__DBCREATE");
  if (table) state_->Adopt(std::move(table), path);
  return Used();
}

void WorkArea::Close() {
  State& s = *state_;
  if (s.table) {
    // The records first: the index that is written then has no entry of a
    // record whose write failed.
    s.table->FlushRecords();
    s.ReportFailedWrites("DBCLOSEAREA");
  }
  s.CloseIndex("DBCLOSEAREA");
  if (s.table) {
    s.table->Close();
    s.ReportFailedWrites("DBCLOSEAREA");
  }
  s.table.reset();
  s.alias.clear();
  s.recno = 0;
  s.eof = true;
  s.found = false;
}

void WorkArea::GoTop() {
  State& s = *state_;
  if (!s.table) return;
  if (s.index) {
    if (s.index->size() == 0) {
      s.Phantom();
    } else {
      s.At(s.index->RecNo(0));
      s.index_pos = 0;
    }
  } else if (s.table->record_count() > 0) {
    s.At(1);
  } else {
    s.Phantom();
  }
}

void WorkArea::GoTo(long recno) {
  State& s = *state_;
  if (!s.table) return;
  if (recno >= 1 && recno <= s.table->record_count()) {
    s.At(recno);
  } else {
    s.Phantom();
  }
}

void WorkArea::Skip() {
  state_->Skip();
  state_->ReportFailedWrites("DBSKIP");
}

bool WorkArea::Eof() const { return !state_->table || state_->eof; }
long WorkArea::RecNo() const { return state_->table ? state_->recno : 0; }
long WorkArea::RecCount() const { return state_->table ? state_->table->record_count() : 0; }

bool WorkArea::Deleted() const {
  State& s = *state_;
  if (!s.OnRecord()) return false;
  const char* record = s.table->Record(s.recno);
  bool deleted = record != nullptr && record[0] == '*';
  s.ReportFailedWrites("DELETED");
  return deleted;
}

bool WorkArea::HasField(std::string_view name) const {
  return state_->table && state_->table->FieldIndex(name) >= 0;
}

FieldValue WorkArea::Get(std::string_view name) {
  State& s = *state_;
  FieldValue value;
  DbfTable* table = s.TableFor("FIELDGET");
  if (table == nullptr) return value;
  int at = table->FieldIndex(name);
  if (at < 0) {
    Raise(kErrNoSuchField, "no such field: " + std::string(name), "FIELDGET");
    return value;
  }
  const DbfField& f = table->fields()[static_cast<size_t>(at)];
  value.type = f.type;
  value.width = f.width;
  value.decimals = f.decimals;
  const char* record = s.OnRecord() ? table->Record(s.recno) : nullptr;
  if (record != nullptr) {
    value.text.assign(record + f.offset, static_cast<size_t>(f.width));
    if (IsNumeric(f)) value.number = Val(value.text);
  } else {
    value.text.assign(static_cast<size_t>(f.width), ' ');
  }
  s.ReportFailedWrites("FIELDGET");
  return value;
}

void WorkArea::Replace(std::string_view name, std::string_view text) {
  const DbfField* f = state_->FieldToReplace(name);
  if (f == nullptr) return;
  if (IsNumeric(*f)) {
    Replace(name, Val(text));
    return;
  }
  if (!state_->OnRecord()) return;  // the blank record after the end takes nothing
  std::string bytes(static_cast<size_t>(f->width), ' ');
  PutCharacter(bytes.data(), *f, text, "FIELDPUT");
  state_->Store(*f, bytes);
  state_->ReportFailedWrites("FIELDPUT");
}

void WorkArea::Replace(std::string_view name, double value) {
  const DbfField* f = state_->FieldToReplace(name);
  if (f == nullptr) return;
  if (!IsNumeric(*f)) {
    // A number put into a character field goes in as its digits.
    Replace(name, NumberDigits(value, value == std::floor(value) ? 0 : 2));
    return;
  }
  if (!state_->OnRecord()) return;
  std::string bytes(static_cast<size_t>(f->width), ' ');
  PutNumber(bytes.data(), *f, value, "FIELDPUT");
  state_->Store(*f, bytes);
  state_->ReportFailedWrites("FIELDPUT");
}

void WorkArea::Append() {
  State& s = *state_;
  DbfTable* table = s.TableFor("DBAPPEND");
  if (table == nullptr) return;
  long recno = s.AppendRecord();
  s.At(recno);
  if (s.index) {
    s.index->Insert(s.key->Evaluate(table->Record(recno)), recno);
    s.index_dirty = true;
  }
  s.ReportFailedWrites("DBAPPEND");
}

void WorkArea::Delete() {
  State& s = *state_;
  DbfTable* table = s.TableFor("DBDELETE");
  if (table == nullptr || !s.OnRecord()) return;
  char* record = table->MutableRecord(s.recno);
  if (record != nullptr) record[0] = '*';
  s.ReportFailedWrites("DBDELETE");
}

void WorkArea::Eval(const std::function<void()>& action, const std::function<bool()>& condition) {
  State& s = *state_;
  if (s.TableFor("DBEVAL") == nullptr) return;
  GoTop();
  while (!Eof()) {
    if (!condition || condition()) action();
    s.Skip();
    s.ReportFailedWrites("DBEVAL");
  }
}

void WorkArea::Pack() {
  State& s = *state_;
  DbfTable* table = s.TableFor("__DBPACK");
  if (table == nullptr) return;
  table->Pack();
  s.ReportFailedWrites("__DBPACK");
  if (s.index) {
    s.BuildIndex();
    s.index_dirty = false;
    if (!s.ReportIndexWrite(s.index->Write(), "__DBPACK")) {
      RaiseWarning(kWarnIndexCreate, "could not create index file");
    }
  }
  GoTop();
}

void WorkArea::CopyTo(std::string_view name) {
  State& s = *state_;
  DbfTable* source = s.TableFor("__DBCOPY");
  if (source == nullptr) return;
  std::string path = FileNameWith(name, ".dbf");
  std::vector<DbfField> fields = source->fields();
  for (DbfField& f : fields) f.name = Upper(f.name);
  // An earlier copy is replaced, memo file included, unless another program
  // holds it.
  std::unique_ptr<DbfTable> copy = CreateTable(path, std::move(fields), "__DBCOPY");
  if (!copy) return;
  if (!copy->has_memo()) FErase(MemoPath(path));  // an earlier copy's
  // Every record from the top in the controlling order, as stored.
  for (GoTop(); !Eof(); s.Skip()) {
    const char* record = source->Record(s.recno);
    s.ReportFailedWrites("__DBCOPY");
    if (record != nullptr) copy->AppendCopy(record);
    if (copy->TakeFailedWrites() > 0) {
      copy->Close();
      copy->TakeFailedWrites();
      Raise(kErrFileWrite, "write error: " + path, "__DBCOPY");
      copy.reset();
      break;
    }
  }
  if (copy) {
    copy->Close();
    if (copy->TakeFailedWrites() > 0) Raise(kErrFileWrite, "write error: " + path, "__DBCOPY");
  }

  if (source->has_memo()) {
    // Each failure names its own file: the source's memo file that cannot be
    // read, or the copy's that cannot be made or written. Without the
    // source's texts the copy gets an empty memo file, so that it opens.
    MemoCopyStatus memo = source->CopyMemoTo(path);
    if (!memo.source_opened) Raise(kErrFileOpen, "open error: " + MemoPath(source->path()), "__DBCOPY");
    if (!memo.target_created) {
      Raise(kErrFileOpen, "create error: " + MemoPath(path), "__DBCOPY");
    } else if (!memo.written) {
      Raise(kErrFileWrite, "write error: " + MemoPath(path), "__DBCOPY");
    }
  }
  s.Phantom();
}

void WorkArea::AppendSdf(std::string_view file_name) {
  State& s = *state_;
  DbfTable* table = s.TableFor("__DBAPPSDF");
  if (table == nullptr) return;
  int fd = FOpen(file_name);
  if (fd < 0) {
    Raise(kErrFileOpen, "open error: " + FileName(file_name), "__DBAPPSDF");
    return;
  }
  const std::vector<DbfField>& fields = table->fields();
  size_t total = 0;
  for (const DbfField& f : fields) total += static_cast<size_t>(f.width);
  // A line is cut to the fields' widths plus 50 bytes; the last field takes
  // those 50 too, so a non-blank among them is an overflow. A line longer
  // than the read window goes in as several pieces, one record each.
  const size_t padded = total + 50;
  const size_t piece = padded + 2 * fields.size() + 1024 - 1;
  std::vector<char> text(padded);

  SdfLineReader reader(fd, piece);
  long last = 0;
  std::string_view line;
  while (reader.Next(&line)) {
    size_t length = SdfLineReader::Text(line).size();
    length = std::min(length, padded);
    std::memcpy(text.data(), line.data(), length);
    std::memset(text.data() + length, ' ', padded - length);

    long recno = s.AppendRecord();
    s.ReportFailedWrites("__DBAPPSDF");
    char* record = table->MutableRecord(recno);
    size_t at = 0;
    for (size_t i = 0; i < fields.size() && record != nullptr; ++i) {
      const DbfField& f = fields[i];
      size_t width = static_cast<size_t>(f.width) + (i + 1 == fields.size() ? 50 : 0);
      std::string_view value(text.data() + at, width);
      if (IsNumeric(f)) {
        PutNumber(record + f.offset, f, Val(value), "__DBAPPSDF");
      } else {
        // Past the line's end there are only the blanks of the fill, which
        // storing the value pads with anyway: leave them out.
        PutCharacter(record + f.offset, f, value.substr(0, length > at ? length - at : 0),
                     "__DBAPPSDF");
      }
      at += width;
      record = table->MutableRecord(recno);  // an error box may have run
    }
    if (record == nullptr) continue;  // taken by a failed write, which was told
    if (s.index) {
      s.index->Insert(s.key->Evaluate(table->Record(recno)), recno);
      s.index_dirty = true;
    }
    last = recno;
  }
  FClose(fd);
  s.ReportFailedWrites("__DBAPPSDF");
  if (last > 0) GoTo(last);
}

int WorkArea::AppendSdfHolding(std::string_view file_name, std::span<const std::string_view> tags) {
  State& s = *state_;
  DbfTable* table = s.table.get();
  if (table == nullptr || s.index || table->record_count() != 0 || table->fields().size() != 1 ||
      table->fields()[0].type != 'C' || tags.empty() || tags.size() > 8) {
    return -1;
  }
  for (std::string_view tag : tags) {
    if (tag.empty()) return -1;
  }
  int fd = FOpen(file_name);
  if (fd < 0) return -1;
  int chosen = ImportSdfHolding(*table, fd, tags);
  FClose(fd);
  s.ReportFailedWrites("__DBAPPSDF");
  if (chosen >= 0) GoTop();
  return chosen;
}

void WorkArea::CreateIndex(std::string_view name, std::string_view key_text) {
  State& s = *state_;
  DbfTable* table = s.TableFor("DBCREATEIN");
  if (table == nullptr) return;
  s.CloseIndex("DBCREATEIN");
  std::string missing;
  bool syntax = false;
  std::unique_ptr<KeyExpression> key = KeyExpression::Compile(key_text, table->fields(), &missing, &syntax);
  if (!key) {
    if (syntax) {
      Raise(kErrKeySyntax, "syntax error in key: " + std::string(key_text), "DBCREATEIN");
    } else {
      Raise(kErrNoSuchField, "no such field: " + missing, "DBCREATEIN");
    }
    s.recno = table->record_count() + 1;
    s.eof = false;
    return;
  }
  const int key_length = static_cast<int>(key->Evaluate(nullptr).size());
  s.key = std::move(key);
  s.index = std::make_unique<IndexFile>(FileNameWith(name, ".idx"), std::string(key_text), key_length);
  s.BuildIndex();
  s.ReportFailedWrites("DBCREATEIN");
  if (!s.ReportIndexWrite(s.index->Write(), "DBCREATEIN")) {
    RaiseWarning(kWarnIndexCreate, "could not create index file");
    s.index.reset();
    s.key.reset();
    // No order: the area stands on the blank record, not at the end.
    s.recno = table->record_count() + 1;
    s.eof = false;
    s.index_pos = kNoEntry;
    return;
  }
  GoTop();
}

bool WorkArea::HasIndex() const { return state_->index != nullptr; }
int WorkArea::IndexKeyLength() const { return state_->index ? state_->index->key_length() : 0; }

bool WorkArea::Seek(std::string_view text) {
  State& s = *state_;
  s.found = false;
  if (s.TableFor("DBSEEK") == nullptr) return false;
  if (!s.index) {
    Raise(kErrNoIndex, "no controlling index", "DBSEEK");
    return false;
  }
  size_t at = s.index->Seek(text);
  if (at < s.index->size()) {
    s.At(s.index->RecNo(at));
    s.index_pos = at;
    s.found = true;
  } else {
    s.Phantom();
  }
  return s.found;
}

bool WorkArea::Found() const { return state_->found; }

bool IndexFileCreatable(std::string_view name) {
  return IndexFile(FileNameWith(name, ".idx"), "", 0).Write() != IndexWriteStatus::kCannotCreate;
}

WorkAreas::WorkAreas() {
  for (auto& area : areas_) area = std::make_unique<WorkArea>();
}

WorkAreas::~WorkAreas() { CloseAll(); }

WorkArea& WorkAreas::Select(int n) {
  if (n >= 1 && n <= static_cast<int>(areas_.size())) selected_ = n;
  return Current();
}

void WorkAreas::CloseAll() {
  for (auto& area : areas_) area->Close();
}

}  // namespace platform
