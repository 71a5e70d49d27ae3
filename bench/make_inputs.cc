// make_inputs: writes a large export "scopus.ris" and a large base map
// "tarnwick.dbf" into a folder, for the benchmarks.
//
//   make_inputs <folder> [--docs D] [--journals M] [--in-set S] [--seed N]
//               [--lf] [--utf16] [--titles-only] [--jf N] [--long N]
//
// The export holds D documents laid out as a current Scopus export: a UTF-8
// byte-order mark, about 20 lines per document, the source title on its
// "T2  - " line, CR LF line ends (LF with --lf; UTF-16 LE with --utf16).
// Every line is at most 254 bytes, so that a run never stops at an error box
// (but with --long N: every N-th document's abstract line has 300 bytes).
// --titles-only: each document only TY, the source title and ER; --jf N:
// every N-th document names its source on "JF  - " (a mixed export).
// The base map holds M journals with the standard fields; S of them, spread
// over the map, are the source titles of the documents (every one of them at
// least once when D >= S), and about one document in twenty comes from a
// source that is not on the map. The output depends only on the arguments.
//
// On success it prints one line: "documents=D lines=L export_bytes=B
// journals=M in_set=S", where L is the number of lines of the export, which is
// the number of records the program's import writes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base_map_table.h"
#include "platform/work_areas.h"
#include "sample_helpers.h"

namespace {

using tools::Label;
using tools::Random;
using tools::Upper;
using tools::kXMax;
using tools::kXMin;
using tools::kYMax;
using tools::kYMin;

constexpr size_t kMaxLine = 254;

const std::vector<std::string>& Subjects() {
  static const std::vector<std::string> words = {
      "Ecology", "Zoology", "Botany", "Entomology", "Marine Biology", "Evolution",
      "Biogeography", "Oceanography", "Climatology", "Hydrology", "Geophysics", "Geology",
      "Remote Sensing", "Soil Science", "Limnology", "Glaciology", "Agronomy", "Horticulture",
      "Forestry", "Animal Science", "Food Science", "Aquaculture", "Crop Science",
      "Plant Pathology", "Veterinary Science", "Medicine", "Public Health", "Epidemiology",
      "Cardiology", "Oncology", "Neurology", "Paediatrics", "Immunology", "Psychiatry",
      "Nursing", "Surgery", "Nutrition", "Pharmacology", "Dermatology", "Gerontology",
      "Biochemistry", "Cell Biology", "Genetics", "Microbiology", "Virology", "Genomics",
      "Biophysics", "Bioinformatics", "Proteomics", "Biotechnology", "Chemistry",
      "Materials Science", "Catalysis", "Electrochemistry", "Polymer Science", "Spectroscopy",
      "Crystallography", "Nanotechnology", "Surface Science", "Physics", "Optics",
      "Astrophysics", "Condensed Matter", "Plasma Physics", "Acoustics", "Photonics",
      "Mechanics", "Thermodynamics", "Computer Science", "Mathematics", "Statistics",
      "Artificial Intelligence", "Machine Learning", "Software Engineering",
      "Information Systems", "Operations Research", "Signal Processing", "Robotics",
      "Civil Engineering", "Mechanical Engineering", "Energy", "Electrical Engineering",
      "Chemical Engineering", "Transportation", "Water Resources", "Manufacturing",
      "Economics", "Sociology", "Political Science", "Geography", "Education", "Psychology",
      "Management", "Anthropology", "Demography", "Urban Studies", "Tourism", "Law",
      "Linguistics", "History", "Philosophy", "Archaeology", "Toxicology", "Radiology",
      "Ophthalmology", "Dentistry", "Rheumatology", "Urology", "Endocrinology",
      "Hematology", "Parasitology", "Mycology", "Ornithology", "Mammalogy", "Herpetology",
      "Ichthyology", "Paleontology", "Mineralogy", "Volcanology", "Seismology",
  };
  return words;
}

const std::vector<std::string>& Qualifiers() {
  static const std::vector<std::string> words = {
      "Applied", "Molecular", "Tropical", "Clinical", "Experimental", "Theoretical",
      "Computational", "Environmental", "Marine", "Regional", "Comparative", "Quantitative",
      "Sustainable", "Industrial", "Integrative", "Functional", "Global", "Advanced"};
  return words;
}

const std::vector<std::string>& Regions() {
  static const std::vector<std::string> words = {
      "European", "American", "Asian", "African", "Nordic", "Australian", "Pacific",
      "Mediterranean", "Canadian", "Latin American", "Baltic", "Alpine", "Indian", "Chinese"};
  return words;
}

std::string JournalTitle(Random& random) {
  const std::string s = random.Pick(Subjects());
  const std::string t = random.Pick(Subjects());
  const std::string q = random.Pick(Qualifiers());
  const std::string r = random.Pick(Regions());
  switch (random.Below(14)) {
    case 0: return "Journal of " + s;
    case 1: return "Journal of " + q + " " + s;
    case 2: return q + " " + s;
    case 3: return "Annals of " + q + " " + s;
    case 4: return s + " Letters";
    case 5: return "Reviews in " + q + " " + s;
    case 6: return "Frontiers in " + s + " and " + t;
    case 7: return "International Journal of " + q + " " + s;
    case 8: return r + " Journal of " + s;
    case 9: return "Journal of " + s + " and " + t;
    case 10: return "Proceedings of the " + r + " Society of " + s;
    case 11: return r + " " + q + " " + s + " Research";
    case 12: return "Transactions on " + q + " " + s + " and " + t;
    default: return s + " and " + t + " Quarterly";
  }
}

struct Journal {
  std::string title;
  std::string label;
  double x = 0, y = 0;
  int cluster = 1;
};

std::vector<Journal> MakeJournals(int count, Random& random) {
  std::vector<Journal> journals;
  std::set<std::string> seen;  // the program matches on upper-case titles
  int round = 0;
  while (static_cast<int>(journals.size()) < count) {
    std::string title = JournalTitle(random);
    // Past the combinations the words give, a series number keeps titles apart.
    if (++round > 4 * count) {
      title += ' ';
      title += std::to_string(random.Below(100000));
    }
    if (!seen.insert(Upper(title)).second) continue;
    Journal j;
    j.title = title;
    j.label = Label(title);
    j.x = kXMin + random.Unit() * (kXMax - kXMin);
    j.y = kYMin + random.Unit() * (kYMax - kYMin);
    j.cluster = 1 + random.Below(12);
    journals.push_back(std::move(j));
  }
  return journals;
}

// Writes "tarnwick.dbf" in the current folder with the runtime's tables.
bool WriteBaseMap(const std::vector<Journal>& journals, Random& random) {
  platform::WorkAreas areas;
  platform::WorkArea& area = areas.Select(1);
  if (!tools::CreateBaseMapTable(area, "tarnwick")) return false;
  long id = 0;
  for (const Journal& j : journals) {
    area.Append();
    area.Replace("id", static_cast<double>(++id));
    area.Replace("title", j.title);
    area.Replace("citedj", j.label);
    area.Replace("x", j.x);
    area.Replace("y", j.y);
    area.Replace("weight", 0.0001 + 0.9999 * random.Unit());
    area.Replace("npubl", static_cast<double>(1 + random.Below(5000)));
    area.Replace("cluster", static_cast<double>(j.cluster));
    area.Replace("blondel", static_cast<double>(j.cluster * 3 + random.Below(3)));
    area.Replace("red", static_cast<double>(random.Below(256)));
    area.Replace("green", static_cast<double>(random.Below(256)));
    area.Replace("blue", static_cast<double>(random.Below(256)));
  }
  area.Close();
  return true;
}

const std::vector<std::string>& Surnames() {
  static const std::vector<std::string> words = {
      "Smith", "Garc\xC3\xAD" "a", "M\xC3\xBCller", "Wang", "Li", "Kowalski", "Rossi", "Dubois",
      "Nakamura", "Silva", "Andersen", "Novak", "O'Brien", "Kim", "Nguyen", "Petrov",
      "Jensen", "Costa", "Yilmaz", "Okafor", "Horvath", "Lindqvist", "Sato", "Moreau"};
  return words;
}

const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = {
      "effects", "patterns", "drivers", "changes", "assessment", "model", "mapping",
      "variation", "monitoring", "uncertainty", "species", "networks", "communities",
      "temperature", "discharge", "carbon", "erosion", "drought", "yield", "pathogens",
      "expression", "folding", "replication", "pathways", "frameworks", "electrodes",
      "films", "lattices", "flows", "turbines", "income", "governance", "services",
      "temperate", "coastal", "urban", "agricultural", "mountain", "tropical", "arctic",
      "long-term", "regional", "global", "spatial", "seasonal", "experimental", "evidence"};
  return words;
}

// Words of `random` text, at least `min` and at most `max` bytes long.
std::string Prose(Random& random, size_t min, size_t max) {
  std::string text;
  while (text.size() < min) {
    const std::string& word = random.Pick(Words());
    if (text.size() + 1 + word.size() > max) break;
    if (!text.empty()) text += ' ';
    text += word;
  }
  if (!text.empty()) text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string Hex(Random& random, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < digits; ++i) out += kDigits[random.Below(16)];
  return out;
}

// Writes text in blocks, UTF-8 as given or re-encoded as UTF-16 LE.
class Output {
 public:
  Output(std::FILE* file, bool utf16) : file_(file), utf16_(utf16) {}
  ~Output() { Flush(); }
  void Add(std::string_view text) {
    if (!utf16_) {
      buffer_.append(text);
    } else {
      for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        size_t n = 1;
        if (c >= 0xF0 && i + 3 < text.size()) {
          code = (c & 0x07u) << 18 | (text[i + 1] & 0x3Fu) << 12 | (text[i + 2] & 0x3Fu) << 6 |
                 (text[i + 3] & 0x3Fu);
          n = 4;
        } else if (c >= 0xE0 && i + 2 < text.size()) {
          code = (c & 0x0Fu) << 12 | (text[i + 1] & 0x3Fu) << 6 | (text[i + 2] & 0x3Fu);
          n = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
          code = (c & 0x1Fu) << 6 | (text[i + 1] & 0x3Fu);
          n = 2;
        }
        i += n;
        if (code >= 0x10000) {
          code -= 0x10000;
          Unit(0xD800 + (code >> 10));
          Unit(0xDC00 + (code & 0x3FF));
        } else {
          Unit(code);
        }
      }
    }
    if (buffer_.size() >= (1u << 20)) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
  }

 private:
  void Unit(uint32_t unit) {
    buffer_ += static_cast<char>(unit & 0xFF);
    buffer_ += static_cast<char>((unit >> 8) & 0xFF);
  }
  std::FILE* file_;
  bool utf16_;
  std::string buffer_;
};

struct Options {
  std::string folder;
  long docs = 100000;
  int journals = 30000;
  int in_set = 5000;
  uint64_t seed = 20231127;
  bool lf = false;
  bool utf16 = false;
  bool titles_only = false;  // TY, the source title and ER only
  long jf_every = 0;         // every n-th document names its source on "JF  - "
  long long_every = 0;       // every n-th document has an abstract line of 300 bytes
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--docs" && (v = value())) {
      options->docs = std::atol(v);
    } else if (arg == "--journals" && (v = value())) {
      options->journals = std::atoi(v);
    } else if (arg == "--in-set" && (v = value())) {
      options->in_set = std::atoi(v);
    } else if (arg == "--seed" && (v = value())) {
      options->seed = std::strtoull(v, nullptr, 10);
    } else if (arg == "--titles-only") {
      options->titles_only = true;
    } else if (arg == "--jf" && (v = value())) {
      options->jf_every = std::atol(v);
    } else if (arg == "--long" && (v = value())) {
      options->long_every = std::atol(v);
    } else if (arg == "--lf") {
      options->lf = true;
    } else if (arg == "--utf16") {
      options->utf16 = true;
    } else if (!arg.empty() && arg[0] != '-' && options->folder.empty()) {
      options->folder = std::string(arg);
    } else {
      return false;
    }
  }
  return !options->folder.empty() && options->docs >= 0 && options->journals > 0 &&
         options->in_set > 0 && options->in_set <= options->journals;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: make_inputs <folder> [--docs D] [--journals M] [--in-set S] [--seed N] "
                 "[--lf] [--utf16] [--titles-only] [--jf N] [--long N]\n");
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(options.folder, error);
  std::filesystem::current_path(options.folder, error);
  if (error) {
    std::fprintf(stderr, "make_inputs: cannot enter %s\n", options.folder.c_str());
    return 1;
  }

  Random random(options.seed);
  std::vector<Journal> journals = MakeJournals(options.journals, random);
  if (!WriteBaseMap(journals, random)) {
    std::fprintf(stderr, "make_inputs: cannot write tarnwick.dbf\n");
    return 1;
  }

  // The journals of the set, spread over the map in random order.
  std::vector<int> order(journals.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  for (size_t i = order.size() - 1; i > 0; --i) {
    std::swap(order[i], order[static_cast<size_t>(random.Below(static_cast<int>(i + 1)))]);
  }
  std::vector<int> set(order.begin(), order.begin() + options.in_set);

  std::FILE* file = std::fopen("scopus.ris", "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_inputs: cannot write scopus.ris\n");
    return 1;
  }
  long lines = 0;
  {
    Output out(file, options.utf16);
    const std::string eol = options.lf ? "\n" : "\r\n";
    auto line = [&](std::string text) {
      if (text.size() > kMaxLine) text.resize(kMaxLine);
      ++lines;
      out.Add(text);
      out.Add(eol);
    };
    out.Add("\xEF\xBB\xBF");  // the byte-order mark (FF FE in UTF-16)
    static const char* kTypes[] = {"JOUR", "JOUR", "JOUR", "JOUR", "JOUR", "JOUR", "CONF", "CHAP"};
    for (long d = 0; d < options.docs; ++d) {
      std::string source;
      int pick = random.Below(100);
      if (d < options.in_set) {
        source = journals[static_cast<size_t>(set[static_cast<size_t>(d)])].title;
      } else if (pick < 5) {
        source = "Proceedings of the " + std::to_string(1 + random.Below(400)) +
                 "th International Conference on " + random.Pick(Subjects());
      } else {
        // A few journals of the set hold many documents, most hold a few.
        double u = random.Unit();
        size_t at = static_cast<size_t>(u * u * u * static_cast<double>(set.size()));
        source = journals[static_cast<size_t>(set[std::min(at, set.size() - 1)])].title;
        if (pick < 7) source = Upper(source);  // matched without regard to case
      }
      const char* source_tag = options.jf_every > 0 && d % options.jf_every == 0 ? "JF  - " : "T2  - ";
      if (options.titles_only) {
        line(std::string("TY  - ") + kTypes[random.Below(8)]);
        line(source_tag + source);
        line("ER  - ");
        line("");
        continue;
      }
      line(std::string("TY  - ") + kTypes[random.Below(8)]);
      int authors = 1 + random.Below(3);
      for (int a = 0; a < authors; ++a) {
        line("AU  - " + random.Pick(Surnames()) + ", " + static_cast<char>('A' + random.Below(26)) + ".");
      }
      line("TI  - " + Prose(random, 40, 160));
      line("PY  - " + std::to_string(1995 + random.Below(29)));
      line(source_tag + source);
      int first = 1 + random.Below(3000);
      line("SP  - " + std::to_string(first));
      line("EP  - " + std::to_string(first + 1 + random.Below(40)));
      std::string doi = "10." + std::to_string(1000 + random.Below(9000)) + "/" + Hex(random, 12);
      line("DO  - " + doi);
      line("UR  - https://www.scopus.com/inward/record.uri?eid=2-s2.0-85" + Hex(random, 9) +
           "&doi=" + doi + "&partnerID=40&md5=" + Hex(random, 32));
      if (options.long_every > 0 && d % options.long_every == options.long_every - 1) {
        // Beyond the line table's field: the import reports it.
        ++lines;
        out.Add("AB  - " + std::string(294, 'x'));
        out.Add(eol);
      } else {
        line("AB  - " + Prose(random, 180, kMaxLine - 6));
      }
      int keywords = 2 + random.Below(2);
      for (int k = 0; k < keywords; ++k) line("KW  - " + Prose(random, 5, 40));
      line("SN  - " + std::to_string(10000000 + random.Below(89999999)));
      line("LA  - English");
      line("J2  - " + Label(source));
      line("M3  - Article");
      line("DB  - Scopus");
      line("N1  - Export Date: 27 November 2023; Cited By: " + std::to_string(random.Below(300)));
      line("ER  - ");
      line("");
    }
  }
  std::fclose(file);
  long bytes = static_cast<long>(std::filesystem::file_size("scopus.ris", error));
  std::printf("documents=%ld lines=%ld export_bytes=%ld journals=%d in_set=%d\n", options.docs,
              lines, bytes, options.journals, options.in_set);
  return 0;
}
