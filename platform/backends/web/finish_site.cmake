# The last step of the page's build, over the finished site folder: the service worker, made
# with the list of the site's files and a hash of them all (a new build is a new worker, which
# replaces the cached copy), then compressed copies (FILE.gz, and FILE.br when Brotli is there)
# of every file that compresses, for a server to send to the browsers that take them.
#   cmake -DSITE=DIR -DTEMPLATE=cache_worker.js.in -DGZIP=gzip [-DBROTLI=brotli] -P finish_site.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(FILTER files EXCLUDE REGEX "\\.(gz|br)$")
list(REMOVE_ITEM files cache_worker.js)
list(SORT files)

set(listing "")
set(precache "'./'")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} digest)
  string(APPEND listing "${f} ${digest}\n")
  string(APPEND precache ", '${f}'")
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_FILES "[${precache}]")
configure_file(${TEMPLATE} ${SITE}/cache_worker.js @ONLY)

list(APPEND files cache_worker.js)
foreach(f ${files})
  if(NOT f MATCHES "\\.(html|js|css|wasm|data|ttf|webmanifest)$")
    continue()
  endif()
  set(source ${SITE}/${f})
  if(NOT EXISTS ${source}.gz OR ${source} IS_NEWER_THAN ${source}.gz)
    execute_process(COMMAND ${GZIP} -9 -n -c ${source} OUTPUT_FILE ${source}.gz COMMAND_ERROR_IS_FATAL ANY)
  endif()
  if(BROTLI AND (NOT EXISTS ${source}.br OR ${source} IS_NEWER_THAN ${source}.br))
    execute_process(COMMAND ${BROTLI} -f -q 11 -o ${source}.br ${source} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# Copies left from files a later build no longer has.
file(GLOB_RECURSE copies LIST_DIRECTORIES false ${SITE}/*.gz ${SITE}/*.br)
foreach(copy ${copies})
  string(REGEX REPLACE "\\.(gz|br)$" "" source ${copy})
  if(NOT EXISTS ${source})
    file(REMOVE ${copy})
  endif()
endforeach()
