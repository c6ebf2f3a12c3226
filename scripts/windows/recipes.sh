# The Windows dependency set: one recipe per library, each built from Debian's source package of
# the version the Linux build uses, for x86_64-w64-mingw32, and installed into "$prefix".
#
# Sourced by scripts/windows/deps.sh, which provides: $prefix (the install prefix), $src (the
# unpacked source of the recipe's package), $jobs and $toolchain_file; a recipe starts in an
# empty build folder, in a shell of its own with -e, -u and -o pipefail. A recipe's text (and
# cmake_cross's) is part of its stamp: changing it builds that library again, and changes the
# hash of the whole set.

# name  source-package  version (the Linux build's)
deps_packages=(
  "zlib zlib 1:1.2.13.dfsg-1"
  "libjpeg libjpeg-turbo 1:2.1.5-2"
  "freetype freetype 2.12.1+dfsg-5+deb12u4"
  "harfbuzz harfbuzz 6.0.0+dfsg-3"
  "jbig2dec jbig2dec 0.19-3"
  "openjpeg openjpeg2 2.5.0-2+deb12u3"
  "gumbo gumbo-parser 0.13.0+dfsg-2"
  "mujs mujs 1.3.2-1"
  "mupdf mupdf 1.21.1+ds2-1+deb12u1"
  "libwebp libwebp 1.2.4-0.2+deb12u1"
  "sqlite sqlite3 3.40.1-2+deb12u2"
  "icu icu 72.1-3+deb12u1"
  "uchardet uchardet 0.0.7-1"
  "libzip libzip 1.7.3-1"
  "libdeflate libdeflate 1.14-1"
  "json nlohmann-json3 3.11.2-2"
  "googletest googletest 1.12.1-0.2"
  "qt qtbase-opensource-src 5.15.8+dfsg-11+deb12u3"
)

cmake_cross() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DTESSVANE_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
}

# A pkg-config file for libraries whose build here does not write one.
write_pc() {
  local name="$1" version="$2" libs="$3" cflags="${4:-}"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/$name.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $name
Description: $name for Windows
Version: $version
Libs: -L\${libdir} $libs
Cflags: -I\${includedir} $cflags
PC
}

recipe_zlib() {
  cp -a "$src"/. .
  # The static library alone: everything that needs zlib links it into itself.
  CHOST=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix CFLAGS=-O2 \
    ./configure --static --prefix="$prefix"
  make -j"$jobs" libz.a
  make install-libs install-headers 2>/dev/null || {
    install -D -m644 libz.a "$prefix/lib/libz.a"
    install -D -m644 zlib.h "$prefix/include/zlib.h"
    install -D -m644 zconf.h "$prefix/include/zconf.h"
  }
  write_pc zlib 1.2.13 -lz
}

recipe_libjpeg() {
  cmake_cross "$src" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DCMAKE_INSTALL_DEFAULT_LIBDIR=lib
  cmake --build . -j "$jobs"
  cmake --install .
}

recipe_freetype() {
  cmake_cross "$src" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake --build . -j "$jobs"
  cmake --install .
}

recipe_harfbuzz() {
  cmake_cross "$src" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
  cmake --build . -j "$jobs"
  cmake --install .
  [[ -f "$prefix/lib/pkgconfig/harfbuzz.pc" ]] ||
    write_pc harfbuzz 6.0.0 "-lharfbuzz -lfreetype -lz" "-I\${includedir}/harfbuzz"
}

# jbig2dec's own Windows header, and jbig2.h itself where "inline" is no macro, define "inline"
# away, which turns MinGW's inline functions into clashing definitions: it is built with a
# configuration header of its own, and with "inline" defined as itself (as MuPDF is).
recipe_jbig2dec() {
  echo '#include <stdint.h>' >config_types.h
  echo '/* MinGW build */' >config.h
  local file
  for file in jbig2_arith jbig2_arith_int jbig2_arith_iaid jbig2_huffman jbig2_hufftab \
    jbig2_segment jbig2_page jbig2_symbol_dict jbig2_text jbig2_halftone jbig2_generic \
    jbig2_refinement jbig2_mmr jbig2_image jbig2; do
    x86_64-w64-mingw32-gcc-posix -O2 -DHAVE_CONFIG_H -Dinline=inline -I. -I"$src" \
      -c "$src/$file.c" -o "$file.o"
  done
  x86_64-w64-mingw32-ar rcs libjbig2dec.a ./*.o
  install -D -m644 libjbig2dec.a "$prefix/lib/libjbig2dec.a"
  install -D -m644 "$src/jbig2.h" "$prefix/include/jbig2.h"
  write_pc jbig2dec 0.19 -ljbig2dec
}

recipe_openjpeg() {
  cmake_cross "$src" -DBUILD_CODEC=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DBUILD_TESTING=OFF
  cmake --build . -j "$jobs"
  cmake --install .
}

recipe_gumbo() {
  local file
  for file in "$src"/src/*.c; do
    x86_64-w64-mingw32-gcc-posix -O2 -std=c99 -I"$src/src" -c "$file" -o "$(basename "$file" .c).o"
  done
  x86_64-w64-mingw32-ar rcs libgumbo.a ./*.o
  install -D -m644 libgumbo.a "$prefix/lib/libgumbo.a"
  install -D -m644 "$src/src/gumbo.h" "$prefix/include/gumbo.h"
  install -D -m644 "$src/src/tag_enum.h" "$prefix/include/tag_enum.h"
  write_pc gumbo 0.13.0 -lgumbo
}

recipe_mujs() {
  x86_64-w64-mingw32-gcc-posix -O2 -std=c99 -c "$src/one.c" -o mujs.o
  x86_64-w64-mingw32-ar rcs libmujs.a mujs.o
  install -D -m644 libmujs.a "$prefix/lib/libmujs.a"
  install -D -m644 "$src/mujs.h" "$prefix/include/mujs.h"
  write_pc mujs 1.3.2 -lmujs
}

# MuPDF as one DLL (its C interface exported), so that the programs share its fonts instead of
# each carrying them. The fonts are the very bytes of the Linux build's library, taken from
# Debian's libmupdf-dev, so that both platforms draw the same glyphs.
recipe_mupdf() {
  local version="1.21.1+ds2-1+deb12u1"
  cp -a "$src"/. .
  apt-get download "libmupdf-dev=$version"
  dpkg-deb -x libmupdf-dev_*.deb linux
  mkdir objects
  (cd objects && ar x ../linux/usr/lib/libmupdf.a)
  local object symbol forge name count=0
  for object in objects/*.cff.o objects/*.otf.o objects/*.ttf.o objects/*.ttc.o; do
    [[ -f "$object" ]] || continue
    symbol="$(nm "$object" | awk '/ _binary_resources_fonts_.*_start$/ {print $3}')"
    forge="${symbol#_binary_resources_fonts_}"
    forge="${forge%%_*}"
    name="$(basename "$object" .o)"
    mkdir -p "resources/fonts/$forge"
    objcopy -O binary --only-section=.data "$object" "resources/fonts/$forge/$name"
    count=$((count + 1))
  done
  echo "fonts taken from the Linux library: $count"
  ((count > 0))
  mkdir -p source/pdf/cmaps
  sh scripts/runcmapdump.sh >/dev/null
  local inc="-I$prefix/include"
  make -j"$jobs" OS=mingw64-cross build=release prefix="$prefix" verbose=yes \
    USE_SYSTEM_LIBS=yes USE_SYSTEM_MUJS=yes USE_SYSTEM_LCMS2=yes HAVE_X11=no HAVE_GLUT=no HAVE_OBJCOPY=yes \
    'OBJCOPY_CMD=$(MKTGTDIR) ; x86_64-w64-mingw32-ld -r -b binary -o $@ $<' \
    CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
    XCFLAGS="-O2 -DFZ_ENABLE_ICC=0 -Dinline=inline $inc" \
    SYS_FREETYPE_CFLAGS="$inc/freetype2" SYS_HARFBUZZ_CFLAGS="$inc/harfbuzz" \
    SYS_OPENJPEG_CFLAGS="$inc/openjpeg-2.5 -DOPJ_STATIC" SYS_JBIG2DEC_CFLAGS="$inc" \
    SYS_GUMBO_CFLAGS="$inc" SYS_MUJS_CFLAGS="$inc" SYS_LIBJPEG_CFLAGS="$inc" SYS_ZLIB_CFLAGS="$inc" \
    libs
  local out=build/mingw64-cross/release
  x86_64-w64-mingw32-g++-posix -shared -o libmupdf.dll -Wl,--out-implib,libmupdf.dll.a \
    -Wl,--exclude-libs,libfreetype.a:libharfbuzz.a:libjbig2dec.a:libopenjp2.a:libgumbo.a:libmujs.a:libjpeg.a:libz.a \
    -Wl,--whole-archive "$out/libmupdf.a" "$out/libmupdf-third.a" -Wl,--no-whole-archive \
    -L"$prefix/lib" -lharfbuzz -lfreetype -ljbig2dec -lopenjp2 -lgumbo -lmujs -ljpeg -lz \
    -static-libgcc
  install -D -m755 libmupdf.dll "$prefix/bin/libmupdf.dll"
  install -D -m644 libmupdf.dll.a "$prefix/lib/libmupdf.dll.a"
  mkdir -p "$prefix/include"
  cp -a include/mupdf "$prefix/include/"
}

recipe_libwebp() {
  cmake_cross "$src" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  cmake --build . -j "$jobs"
  cmake --install .
}

# The amalgamation is made with the native tools (tclsh), then compiled for Windows.
recipe_sqlite() {
  "$src/configure" --disable-tcl >/dev/null
  make sqlite3.c sqlite3.h
  x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
    -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB \
    -c sqlite3.c -o sqlite3.o
  x86_64-w64-mingw32-ar rcs libsqlite3.a sqlite3.o
  install -D -m644 libsqlite3.a "$prefix/lib/libsqlite3.a"
  install -D -m644 sqlite3.h "$prefix/include/sqlite3.h"
  install -D -m644 "$src/src/sqlite3ext.h" "$prefix/include/sqlite3ext.h" 2>/dev/null || true
  write_pc sqlite3 3.40.1 -lsqlite3
}

# ICU as DLLs, so that its 30 MB of data is there once for all programs. A native build first:
# the cross build runs its tools to package the data.
recipe_icu() {
  mkdir native cross
  (cd native && "$src/source/configure" --disable-tests --disable-samples --disable-extras \
    >/dev/null && make -j"$jobs" >/dev/null)
  cd cross
  CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix CFLAGS=-O2 CXXFLAGS=-O2 \
    "$src/source/configure" --host=x86_64-w64-mingw32 --with-cross-build="$PWD/../native" \
    --prefix="$prefix" --enable-shared --disable-static --disable-tests --disable-samples \
    --disable-extras --disable-tools --disable-layoutex
  make -j"$jobs"
  make install
}

recipe_uchardet() {
  cmake_cross "$src" -DBUILD_BINARY=OFF -DBUILD_STATIC=ON
  cmake --build . -j "$jobs"
  cmake --install .
}

recipe_libzip() {
  cmake_cross "$src" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF
  cmake --build . -j "$jobs"
  cmake --install .
}

recipe_libdeflate() {
  cp -a "$src"/. .
  make -j"$jobs" CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar CFLAGS=-O2 \
    libdeflatestatic.lib
  install -D -m644 libdeflatestatic.lib "$prefix/lib/libdeflate.a"
  install -D -m644 libdeflate.h "$prefix/include/libdeflate.h"
  write_pc libdeflate 1.14 -ldeflate
}

recipe_json() {
  cmake_cross "$src" -DJSON_BuildTests=OFF -DJSON_Install=ON
  cmake --build . -j "$jobs"
  cmake --install .
}

recipe_googletest() {
  cmake_cross "$src" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build . -j "$jobs"
  cmake --install .
}

# Qt's base modules: core, gui (with its PDF writer), widgets, print support, concurrent and
# test; the windows, offscreen and minimal platform plugins. No D-Bus, OpenSSL, ICU, OpenGL, SQL,
# network or XML: the program uses none of them. Debian's repacked source lacks wintab, so
# tablet events are off. Host tools (moc, rcc, uic) are built for Linux and installed too.
recipe_qt() {
  "$src/configure" -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
    -prefix "$prefix" -release -opensource -confirm-license -nomake examples -nomake tests \
    -no-dbus -no-openssl -no-icu -no-opengl -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype \
    -qt-harfbuzz -qt-pcre -no-sql-sqlite -no-feature-sql -no-feature-network -no-feature-xml \
    -no-feature-tabletevent
  make -j"$jobs"
  make install
}
