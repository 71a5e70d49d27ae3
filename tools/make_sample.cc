// make_sample: writes a synthetic base map "tarnwick.dbf" and a matching
// Scopus export "scopus.ris" into a folder, so that tarnwick can be tried
// out (and demonstrated) without real data.
//
//   make_sample <folder>
//
// The output depends only on the fixed seed below: every run writes the same
// journals, coordinates and documents (the table header's date aside).

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base_map_table.h"
#include "platform/work_areas.h"
#include "sample_helpers.h"

namespace {

using tools::Label;
using tools::Lower;
using tools::Random;
using tools::Upper;
using tools::kXMax;
using tools::kXMin;
using tools::kYMax;
using tools::kYMin;

constexpr std::uint64_t kSeed = 0x7A52'4E57'1C0B'2023;
constexpr int kJournals = 3200;
constexpr int kMapDocuments = 360;     // documents in journals of the map
constexpr int kOffMapDocuments = 32;   // proceedings and books not on the map
constexpr int kCaseVariants = 12;      // map titles spelt in another case

// A field of science: one cluster of the map, with the words its journal
// titles are made of.
struct Field {
  double x, y;     // centre on the map, before the map is fitted to the extent
  int red, green, blue;
  std::vector<std::string> subjects;
  std::vector<std::string> qualifiers;  // "Applied", "Molecular", ...
  std::vector<std::string> settings;    // objects of the sample's article titles
};

std::vector<Field> Fields() {
  return {
      {-0.9, 0.5, 60, 180, 75,
       {"Ecology", "Conservation Biology", "Biodiversity", "Zoology", "Botany", "Ornithology",
        "Entomology", "Marine Biology", "Freshwater Biology", "Evolution", "Plant Ecology",
        "Wildlife Management", "Biogeography", "Mammalogy", "Herpetology", "Ichthyology"},
       {"Applied", "Animal", "Tropical", "Molecular", "Behavioural", "Population",
        "Community", "Landscape", "Functional", "Aquatic"},
       {"species richness", "pollinator networks", "bird communities", "coral reefs",
        "invasive plants", "seed dispersal", "predator-prey dynamics", "beetle assemblages"}},
      {-0.4, 0.9, 0, 130, 200,
       {"Geosciences", "Oceanography", "Climatology", "Hydrology", "Geophysics", "Geology",
        "Remote Sensing", "Atmospheric Science", "Soil Science", "Limnology", "Glaciology",
        "Geomorphology", "Earth Observation"},
       {"Applied", "Marine", "Environmental", "Physical", "Coastal", "Polar", "Regional",
        "Quaternary", "Computational"},
       {"sea surface temperature", "river discharge", "soil organic carbon", "glacier retreat",
        "land cover change", "coastal erosion", "drought indices", "aerosol optical depth"}},
      {-1.1, -0.3, 210, 245, 60,
       {"Agronomy", "Horticulture", "Forestry", "Animal Science", "Food Science", "Aquaculture",
        "Crop Science", "Plant Pathology", "Weed Science", "Dairy Science", "Veterinary Science",
        "Agricultural Economics", "Rangeland Management"},
       {"Applied", "Sustainable", "Tropical", "Agricultural", "Experimental", "Precision",
        "Integrated", "Organic"},
       {"wheat yield", "cover crops", "grazing systems", "irrigation scheduling",
        "fungal pathogens", "smallholder farms", "agroforestry plots", "fish feed"}},
      {0.2, -1.1, 230, 25, 75,
       {"Medicine", "Public Health", "Epidemiology", "Cardiology", "Oncology", "Neurology",
        "Paediatrics", "Immunology", "Infectious Diseases", "Psychiatry", "Nursing",
        "Surgery", "Nutrition", "Pharmacology", "Dermatology", "Gerontology"},
       {"Clinical", "Preventive", "Internal", "Experimental", "Tropical", "Emergency",
        "Occupational", "Translational", "Community"},
       {"hospital admissions", "vaccine uptake", "chronic pain", "cohort mortality",
        "antibiotic resistance", "sleep quality", "heat stress", "childhood obesity"}},
      {0.6, -0.5, 145, 30, 180,
       {"Biochemistry", "Cell Biology", "Genetics", "Microbiology", "Virology", "Genomics",
        "Biophysics", "Developmental Biology", "Structural Biology", "Bioinformatics",
        "Proteomics", "Biotechnology"},
       {"Molecular", "Applied", "Computational", "Environmental", "Medical", "Plant",
        "Systems", "Synthetic", "Cellular"},
       {"gene expression", "protein folding", "soil microbiomes", "viral replication",
        "metabolic pathways", "CRISPR screens", "membrane transport", "enzyme kinetics"}},
      {1.0, 0.0, 245, 130, 48,
       {"Chemistry", "Materials Science", "Catalysis", "Electrochemistry", "Polymer Science",
        "Spectroscopy", "Crystallography", "Nanotechnology", "Surface Science",
        "Inorganic Chemistry", "Organic Chemistry", "Analytical Chemistry"},
       {"Physical", "Applied", "Green", "Computational", "Environmental", "Industrial",
        "Theoretical", "Supramolecular"},
       {"metal-organic frameworks", "lithium electrodes", "photocatalysts", "thin films",
        "polymer blends", "ionic liquids", "nanoparticle synthesis", "trace metals"}},
      {0.9, 0.7, 70, 240, 240,
       {"Physics", "Optics", "Astrophysics", "Condensed Matter", "Plasma Physics",
        "Particle Physics", "Acoustics", "Quantum Information", "Photonics", "Mechanics",
        "Thermodynamics", "Nuclear Physics"},
       {"Applied", "Theoretical", "Mathematical", "Experimental", "Computational",
        "Statistical", "Quantum", "Nonlinear"},
       {"optical lattices", "dark matter halos", "superconducting qubits", "turbulent flows",
        "laser cavities", "phonon transport", "neutron stars", "spin chains"}},
      {0.4, 1.0, 0, 128, 128,
       {"Computer Science", "Mathematics", "Statistics", "Artificial Intelligence",
        "Machine Learning", "Software Engineering", "Information Systems", "Operations Research",
        "Signal Processing", "Data Science", "Computer Vision", "Robotics"},
       {"Applied", "Computational", "Discrete", "Numerical", "Pure", "Intelligent",
        "Distributed", "Probabilistic"},
       {"graph algorithms", "neural networks", "sensor networks", "time series",
        "image segmentation", "scheduling problems", "Bayesian models", "random matrices"}},
      {0.9, -1.3, 240, 50, 230,
       {"Engineering", "Civil Engineering", "Mechanical Engineering", "Energy",
        "Electrical Engineering", "Chemical Engineering", "Transportation", "Water Resources",
        "Building Technology", "Environmental Engineering", "Aerospace Engineering",
        "Manufacturing"},
       {"Applied", "Structural", "Renewable", "Sustainable", "Advanced", "Industrial",
        "Thermal", "Urban"},
       {"wind turbines", "concrete durability", "heat exchangers", "wastewater treatment",
        "traffic flows", "battery packs", "solar collectors", "bridge decks"}},
      {-0.5, -1.3, 255, 225, 25,
       {"Economics", "Sociology", "Political Science", "Geography", "Education", "Psychology",
        "Management", "Anthropology", "Demography", "Urban Studies", "Environmental Policy",
        "Development Studies", "Tourism", "Law"},
       {"Applied", "Social", "Regional", "Comparative", "Cognitive", "Behavioural",
        "International", "Ecological", "Human"},
       {"household income", "land tenure", "school performance", "public attitudes",
        "migration flows", "local governance", "ecosystem services", "tourist flows"}},
  };
}

// Shapes of journal titles; {S} a subject, {T} a second subject of the same
// field, {Q} a qualifier, {R} a region.
const std::vector<std::string>& TitleShapes() {
  static const std::vector<std::string> shapes = {
      "Journal of {S}",        "Journal of {Q} {S}",     "{Q} {S}",
      "Annals of {S}",         "{S} Letters",            "Reviews in {S}",
      "Frontiers in {S}",      "Advances in {Q} {S}",    "International Journal of {S}",
      "{S} Research",          "{R} Journal of {S}",     "Journal of {S} and {T}",
      "{S}",                   "Transactions on {Q} {S}", "Current Opinion in {S}",
      "Bulletin of {Q} {S}",   "{Q} {S} Quarterly",      "Proceedings of the {R} Society of {S}",
      "Research in {Q} {S}",   "{R} {S}",                "Archives of {S}",
      "Trends in {S}",         "{S} and {T}",            "Perspectives in {Q} {S}",
  };
  return shapes;
}

const std::vector<std::string>& Regions() {
  static const std::vector<std::string> regions = {
      "European", "American", "Asian",       "African",  "Nordic",   "Australian",
      "Pacific",  "Mediterranean", "Canadian", "Latin American", "Baltic", "Alpine"};
  return regions;
}

std::string Fill(std::string shape, std::string_view key, const std::string& value) {
  std::string::size_type at = shape.find(key);
  if (at != std::string::npos) shape.replace(at, key.size(), value);
  return shape;
}

struct Journal {
  std::string title;
  std::string label;
  std::string subject;  // the subject its title was made from
  int field = 0;     // index into Fields(); the cluster is field + 1
  int community = 0; // finer grouping inside the cluster
  double x = 0, y = 0;
  double size = 0;   // relative size, drives weight and npubl
};

std::vector<Journal> MakeJournals(const std::vector<Field>& fields, Random& random) {
  std::vector<Journal> journals;
  std::set<std::string> seen;  // upper-case titles: the program matches without case
  while (static_cast<int>(journals.size()) < kJournals) {
    int f = random.Below(static_cast<int>(fields.size()));
    const Field& field = fields[f];
    int s = random.Below(static_cast<int>(field.subjects.size()));
    const std::string& subject = field.subjects[s];
    const std::string& second = random.Pick(field.subjects);
    if (second == subject) continue;
    const std::string& qualifier = random.Pick(field.qualifiers);
    std::string title = random.Pick(TitleShapes());
    // "Marine Marine Biology", "Computational Computer Science": no.
    if (title.find("{Q}") != std::string::npos &&
        Lower(subject).find(Lower(qualifier.substr(0, 5))) != std::string::npos) {
      continue;
    }
    title = Fill(title, "{S}", subject);
    title = Fill(title, "{T}", second);
    title = Fill(title, "{Q}", qualifier);
    title = Fill(title, "{R}", random.Pick(Regions()));
    if (!seen.insert(Upper(title)).second) continue;

    Journal journal;
    journal.title = title;
    journal.label = Label(title);
    journal.subject = subject;
    journal.field = f;
    journal.community = f * 4 + s % 4 + 1;
    // Journals of one subject sit together inside their field's cloud.
    double angle = 6.283185307179586 * s / static_cast<double>(field.subjects.size());
    journal.x = field.x + 0.18 * std::cos(angle) + 0.12 * random.Normal();
    journal.y = field.y + 0.18 * std::sin(angle) + 0.12 * random.Normal();
    journal.size = std::exp(1.1 * random.Normal());
    journals.push_back(std::move(journal));
  }
  return journals;
}

// Stretches the map so that its outermost journals lie exactly on the edges
// of the extent, as on a map that the extent was measured from.
void FitToExtent(std::vector<Journal>& journals) {
  auto [xlo, xhi] = std::minmax_element(journals.begin(), journals.end(),
                                        [](const Journal& a, const Journal& b) { return a.x < b.x; });
  auto [ylo, yhi] = std::minmax_element(journals.begin(), journals.end(),
                                        [](const Journal& a, const Journal& b) { return a.y < b.y; });
  double x0 = xlo->x, x1 = xhi->x, y0 = ylo->y, y1 = yhi->y;
  for (Journal& j : journals) {
    j.x = std::clamp(kXMin + (j.x - x0) / (x1 - x0) * (kXMax - kXMin), kXMin, kXMax);
    j.y = std::clamp(kYMin + (j.y - y0) / (y1 - y0) * (kYMax - kYMin), kYMin, kYMax);
  }
}

// Writes "tarnwick.dbf" in the current folder through the runtime's tables,
// so that the file is laid out exactly as the program's own tables are.
// Returns false when the runtime could not create it.
bool WriteBaseMap(const std::vector<Journal>& journals, const std::vector<Field>& fields) {
  platform::WorkAreas areas;
  platform::WorkArea& area = areas.Select(1);
  if (!tools::CreateBaseMapTable(area, "tarnwick")) return false;

  double largest = 0;
  for (const Journal& j : journals) largest = std::max(largest, j.size);
  long id = 0;
  for (const Journal& j : journals) {
    const Field& field = fields[j.field];
    area.Append();
    area.Replace("id", static_cast<double>(++id));
    area.Replace("title", j.title);
    area.Replace("citedj", j.label);
    area.Replace("x", j.x);
    area.Replace("y", j.y);
    area.Replace("weight", std::max(0.0001, std::log1p(j.size) / std::log1p(largest)));
    area.Replace("npubl", std::round(40 + 600 * j.size));
    area.Replace("cluster", static_cast<double>(j.field + 1));
    area.Replace("blondel", static_cast<double>(j.community));
    area.Replace("red", static_cast<double>(field.red));
    area.Replace("green", static_cast<double>(field.green));
    area.Replace("blue", static_cast<double>(field.blue));
  }
  area.Close();
  return true;
}

struct Document {
  std::string type;     // RIS type: JOUR, CONF, BOOK, CHAP
  std::string title;
  int year = 0;
  std::string source;   // the source title, on the "T2  - " line
};

std::string ArticleTitle(const Field& field, const std::string& subject, Random& random) {
  static const std::vector<std::string> kLeads = {
      "Effects of", "Patterns of", "Drivers of", "Long-term changes in",
      "A global assessment of", "Modelling", "Mapping", "Quantifying", "The role of",
      "Spatial variation in", "Monitoring", "Uncertainty in"};
  static const std::vector<std::string> kPlaces = {
      "temperate forests", "coastal wetlands", "urban landscapes", "agricultural regions",
      "mountain catchments", "the Baltic Sea", "tropical islands", "Qu\xC3\xA9" "bec peatlands",
      "Mediterranean shrublands", "Arctic tundra", "the Amazon basin", "S\xC3\xA3o Paulo state"};
  std::string title = random.Pick(kLeads) + " " + random.Pick(field.settings) + " in " +
                      random.Pick(kPlaces);
  if (random.Below(3) == 0) title += ": evidence from " + Lower(subject);
  return title;
}

// A journal set of the kind a user would export: most documents in a few
// fields, a few journals holding many of them, a long tail of single papers.
std::vector<Document> MakeDocuments(const std::vector<Journal>& journals,
                                    const std::vector<Field>& fields, Random& random) {
  const std::vector<int> kCore = {0, 1, 2};  // ecology, earth sciences, agriculture
  std::vector<int> core, other;
  for (int i = 0; i < static_cast<int>(journals.size()); ++i) {
    bool in_core = std::find(kCore.begin(), kCore.end(), journals[i].field) != kCore.end();
    (in_core ? core : other).push_back(i);
  }
  // Journals of the set, in falling order of popularity.
  std::vector<int> chosen;
  std::set<int> taken;
  while (chosen.size() < 90) {
    int i = random.Below(5) == 0 ? random.Pick(other) : random.Pick(core);
    if (taken.insert(i).second) chosen.push_back(i);
  }

  std::vector<Document> documents;
  std::vector<int> credited;
  for (int n = 0; n < kMapDocuments; ++n) {
    // Zipf-like: rank r drawn with weight about 1 / (r + 1).
    double u = random.Unit();
    int rank = static_cast<int>(std::pow(static_cast<double>(chosen.size()) + 1, u)) - 1;
    rank = std::clamp(rank, 0, static_cast<int>(chosen.size()) - 1);
    const Journal& j = journals[chosen[rank]];
    const Field& field = fields[j.field];
    documents.push_back({"JOUR", ArticleTitle(field, j.subject, random), 2015 + random.Below(9),
                         j.title});
    credited.push_back(chosen[rank]);
  }

  // The same journal spelt otherwise by the database: the program counts
  // these together with the usual spelling.
  for (int n = 0; n < kCaseVariants; ++n) {
    const Journal& j = journals[random.Pick(credited)];
    std::string spelling = n % 4 == 3 ? Lower(j.title) : Upper(j.title);
    documents.push_back({"JOUR", ArticleTitle(fields[j.field], j.subject, random),
                         2015 + random.Below(9), spelling});
  }

  // Sources that no base map holds: proceedings and book series.
  std::set<std::string> on_map;
  for (const Journal& j : journals) on_map.insert(Upper(j.title));
  static const std::vector<std::string> kOffMapShapes = {
      "Proceedings of the International Conference on {S}",
      "Lecture Notes in {S}", "Handbook of {S}", "{S}: Methods and Protocols",
      "Workshop on {Q} {S}"};
  for (int n = 0; n < kOffMapDocuments; ++n) {
    const Field& field = fields[kCore[random.Below(static_cast<int>(kCore.size()))]];
    const std::string& subject = random.Pick(field.subjects);
    std::string shape = random.Pick(kOffMapShapes);
    std::string source = Fill(Fill(shape, "{S}", subject), "{Q}", random.Pick(field.qualifiers));
    if (on_map.count(Upper(source))) continue;
    std::string type = shape.rfind("Proceedings", 0) == 0 || shape.rfind("Workshop", 0) == 0
                           ? "CONF"
                           : (random.Below(2) == 0 ? "BOOK" : "CHAP");
    documents.push_back({type, ArticleTitle(field, subject, random), 2015 + random.Below(9),
                         source});
  }

  // An export lists its documents in no order the program may rely on.
  for (int i = static_cast<int>(documents.size()) - 1; i > 0; --i) {
    std::swap(documents[i], documents[random.Below(i + 1)]);
  }
  return documents;
}

// "scopus.ris" as the database exports it when only source titles (and a few
// other fields) are asked for: UTF-8 with a byte-order mark, LF line ends,
// records separated by a blank line.
bool WriteExport(const std::vector<Document>& documents) {
  std::ofstream out("scopus.ris", std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << "\xEF\xBB\xBF";
  for (const Document& d : documents) {
    out << "TY  - " << d.type << "\n"
        << "TI  - " << d.title << "\n"
        << "PY  - " << d.year << "\n"
        << "T2  - " << d.source << "\n"
        << "DB  - Scopus\n"
        << "ER  -\n\n";
  }
  out.flush();
  return static_cast<bool>(out);
}

// The files a sample consists of, in the order they are put in place.
constexpr const char* kSampleFiles[] = {"tarnwick.dbf", "scopus.ris"};

// Puts the sample written in `work` into `folder` without replacing a file
// there: each is copied to a new file, which fails when the name is taken.
// On a failure the files already put in place are taken out again.
bool PutInPlace(const std::filesystem::path& work, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> placed;
  for (const char* name : kSampleFiles) {
    std::error_code error;
    std::filesystem::copy_file(work / name, folder / name, std::filesystem::copy_options::none, error);
    if (error) {
      std::fprintf(stderr, "make_sample: cannot write %s: %s\n", (folder / name).c_str(), error.message().c_str());
      for (const auto& path : placed) std::filesystem::remove(path, error);
      return false;
    }
    placed.push_back(folder / name);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample <folder>\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  std::filesystem::path folder = std::filesystem::absolute(argv[1], error);
  if (error) {
    std::fprintf(stderr, "make_sample: cannot create %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  // A base map or an export of the user's is never replaced.
  for (const char* name : kSampleFiles) {
    if (std::filesystem::symlink_status(folder / name, error).type() != std::filesystem::file_type::not_found) {
      std::fprintf(stderr,
                   "make_sample: %s/%s exists already and is not replaced; remove it or name another folder\n",
                   argv[1], name);
      return 1;
    }
  }
  // The sample is written in a folder of its own inside `folder` (the
  // runtime's tables live in the current folder, as the program's do) and
  // then put in place whole.
  std::string work_name = (folder / ".make_sample-XXXXXX").string();
  if (::mkdtemp(work_name.data()) == nullptr) {
    std::fprintf(stderr, "make_sample: cannot write into %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const std::filesystem::path work = work_name;
  std::filesystem::current_path(work, error);
  if (error) {
    std::fprintf(stderr, "make_sample: cannot enter %s: %s\n", work_name.c_str(), error.message().c_str());
    std::filesystem::remove_all(work, error);
    return 1;
  }

  Random random(kSeed);
  const std::vector<Field> fields = Fields();
  std::vector<Journal> journals = MakeJournals(fields, random);
  FitToExtent(journals);
  std::sort(journals.begin(), journals.end(),
            [](const Journal& a, const Journal& b) { return a.title < b.title; });
  std::vector<Document> documents = MakeDocuments(journals, fields, random);

  const char* failed = nullptr;
  if (!WriteBaseMap(journals, fields)) {
    failed = "tarnwick.dbf";
  } else if (!WriteExport(documents)) {
    failed = "scopus.ris";
  }
  if (failed != nullptr) std::fprintf(stderr, "make_sample: cannot write %s/%s\n", argv[1], failed);
  const bool placed = failed == nullptr && PutInPlace(work, folder);
  std::filesystem::current_path(folder, error);
  std::filesystem::remove_all(work, error);
  if (!placed) return 1;
  std::printf("make_sample: wrote %s/tarnwick.dbf (%zu journals) and %s/scopus.ris (%zu documents)\n",
              argv[1], journals.size(), argv[1], documents.size());
  return 0;
}
