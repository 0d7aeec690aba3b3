# Fails when any of OBJECTS holds an instruction above the level of BUILD
# (one of the builds of cmake/TzBuilds.cmake): each build must run on a
# processor that has its own instruction sets and nothing more.
#   base   SSE2/SSE3: no SSSE3, SSE4.1, SSE4.2, VEX or AVX-512
#   ssse3  no SSE4.1, SSE4.2, VEX or AVX-512
#   sse41  no SSE4.2, VEX or AVX-512
#   avx    no AVX2, FMA or AVX-512 (AVX's own 256-bit float and VEX forms allowed)
#   avx2   no AVX-512
set(ssse3_insns "pshufb|palignr|phaddw|phaddd|phaddsw|phsubw|phsubd|phsubsw|pmaddubsw|pmulhrsw|psignb|psignw|psignd|pabsb|pabsw|pabsd")
set(sse41_insns "pblendw|pblendvb|blendps|blendpd|blendvps|blendvpd|pmovzxbw|pmovzxbd|pmovzxbq|pmovzxwd|pmovzxwq|pmovzxdq|pmovsxbw|pmovsxbd|pmovsxbq|pmovsxwd|pmovsxwq|pmovsxdq|packusdw|pminsb|pminsd|pminuw|pminud|pmaxsb|pmaxsd|pmaxuw|pmaxud|pmulld|pmuldq|roundps|roundpd|roundss|roundsd|ptest|pextrb|pextrd|pextrq|pinsrb|pinsrd|pinsrq|extractps|insertps|dpps|dppd|mpsadbw|phminposuw|pcmpeqq|movntdqa")
set(sse42_insns "pcmpgtq|pcmpestri|pcmpestrm|pcmpistri|pcmpistrm|crc32[bwlq]?")
set(avx2_insns "vbroadcasti128|vinserti128|vextracti128|vperm2i128|vpermq|vpermd|vpermps|vpermpd|vpbroadcastb|vpbroadcastw|vpbroadcastd|vpbroadcastq|vpblendd|vpsllvd|vpsllvq|vpsrlvd|vpsrlvq|vpsravd|vpmaskmovd|vpmaskmovq|vgatherdps|vgatherdpd|vgatherqps|vgatherqpd|vpgatherdd|vpgatherdq|vpgatherqd|vpgatherqq")

set(rules)  # pairs: what;regex
set(avx512 "AVX-512" "%zmm[0-9]+|%k[0-7][,})]|\\{%k[0-7]\\}")
if(BUILD STREQUAL "base")
  list(APPEND rules "SSSE3" "\t(${ssse3_insns})[ \t\n]" "SSE4.1" "\t(${sse41_insns})[ \t\n]"
                    "SSE4.2" "\t(${sse42_insns})[ \t\n]" "VEX" "\tv[a-z0-9]+[ \t\n]|%ymm[0-9]+" ${avx512})
elseif(BUILD STREQUAL "ssse3")
  list(APPEND rules "SSE4.1" "\t(${sse41_insns})[ \t\n]" "SSE4.2" "\t(${sse42_insns})[ \t\n]"
                    "VEX" "\tv[a-z0-9]+[ \t\n]|%ymm[0-9]+" ${avx512})
elseif(BUILD STREQUAL "sse41")
  list(APPEND rules "SSE4.2" "\t(${sse42_insns})[ \t\n]" "VEX" "\tv[a-z0-9]+[ \t\n]|%ymm[0-9]+" ${avx512})
elseif(BUILD STREQUAL "avx")
  # AVX2's integer forms on ymm registers are checked below, beside these.
  list(APPEND rules "AVX2" "\t(${avx2_insns})[ \t\n]" "FMA" "\tvfn?m(add|sub|addsub|subadd)[0-9]" ${avx512})
elseif(BUILD STREQUAL "avx2")
  list(APPEND rules ${avx512})
else()
  message(FATAL_ERROR "no instruction level known for build '${BUILD}'")
endif()

set(count 0)
set(failed FALSE)
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${object}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${object}")
  endif()
  set(pending ${rules})
  while(pending)
    list(POP_FRONT pending what regex)
    string(REGEX MATCH "${regex}[^\n]*" hit "${listing}")
    if(hit)
      string(STRIP "${hit}" hit)
      message(SEND_ERROR "${what} instruction in build ${BUILD}, ${object}: ${hit}")
      set(failed TRUE)
    endif()
  endwhile()
  if(BUILD STREQUAL "avx")
    # An integer instruction on ymm registers is AVX2; AVX itself has only
    # vptest, vpermilps/pd and vperm2f128 among the vp forms on ymm.
    string(REGEX MATCHALL "\tvp[a-z0-9]+[ \t][^\n]*%ymm[^\n]*" hits "${listing}")
    foreach(hit IN LISTS hits)
      if(NOT hit MATCHES "^\t(vptest|vpermilps|vpermilpd|vperm2f128)[ \t]")
        string(STRIP "${hit}" hit)
        message(SEND_ERROR "AVX2 instruction in build ${BUILD}, ${object}: ${hit}")
        set(failed TRUE)
        break()
      endif()
    endforeach()
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no objects given for build ${BUILD}")
endif()
if(NOT failed)
  message(STATUS "${count} objects of build ${BUILD} hold no instruction above its level")
endif()
