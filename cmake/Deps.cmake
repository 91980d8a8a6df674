# Third-party libraries, each as one imported target named dep::NAME.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
pkg_check_modules(ONIG REQUIRED IMPORTED_TARGET oniguruma)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
pkg_check_modules(WEBKIT IMPORTED_TARGET webkit2gtk-4.1)
find_package(nlohmann_json 3 REQUIRED)

add_library(dep::re2 ALIAS PkgConfig::RE2)
add_library(dep::utf8proc ALIAS PkgConfig::UTF8PROC)
add_library(dep::onig ALIAS PkgConfig::ONIG)
add_library(dep::minizip ALIAS PkgConfig::MINIZIP)
add_library(dep::expat ALIAS PkgConfig::EXPAT)
add_library(dep::qpdf ALIAS PkgConfig::QPDF)
add_library(dep::curl ALIAS PkgConfig::CURL)
add_library(dep::openssl ALIAS PkgConfig::OPENSSL)
add_library(dep::json ALIAS nlohmann_json::nlohmann_json)
if(WEBKIT_FOUND)
  add_library(dep::webkit ALIAS PkgConfig::WEBKIT)
endif()

# CLD2 and libharu ship no pkg-config file.
find_library(CLD2_LIB NAMES cld2 REQUIRED)
find_path(CLD2_INCLUDE NAMES cld2/public/compact_lang_det.h REQUIRED)
add_library(dep::cld2 INTERFACE IMPORTED)
target_link_libraries(dep::cld2 INTERFACE ${CLD2_LIB})
target_include_directories(dep::cld2 INTERFACE ${CLD2_INCLUDE})

find_library(HPDF_LIB NAMES hpdf REQUIRED)
find_path(HPDF_INCLUDE NAMES hpdf.h REQUIRED)
add_library(dep::hpdf INTERFACE IMPORTED)
target_link_libraries(dep::hpdf INTERFACE ${HPDF_LIB})
target_include_directories(dep::hpdf INTERFACE ${HPDF_INCLUDE})

# ONNX Runtime: C API headers only (the library is loaded at run time with
# dlopen); scripts/setup.sh puts both under third_party/onnxruntime.
set(ORT_ROOT ${CMAKE_SOURCE_DIR}/third_party/onnxruntime)
add_library(dep::ort_headers INTERFACE IMPORTED)
target_include_directories(dep::ort_headers INTERFACE ${ORT_ROOT}/include)
target_link_libraries(dep::ort_headers INTERFACE ${CMAKE_DL_LIBS})
if(EXISTS ${ORT_ROOT}/lib/libonnxruntime.so.1)
  file(COPY ${ORT_ROOT}/lib/libonnxruntime.so.1 DESTINATION ${CMAKE_BINARY_DIR}/bin)
endif()

find_package(GTest)
find_package(benchmark)
