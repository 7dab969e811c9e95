
            SELECT
                `NAME`,
                `CATEGORY`,
                `DISPLAY_ORDER`,
                `ALIASES`,
                `PARAMETERS`
                
            FROM
            UNNEST(
                CAST([
                    STRUCT(
                        'ENTITY'
                            , '[\n    "Core",\n    "Semantics"\n]'
                            , '[\n    0,\n    1\n]'
                            , 
                            NULL
                            , '[]'
                            
                    )
                ] AS ARRAY<STRUCT<`NAME` STRING, `CATEGORY` STRING, `DISPLAY_ORDER` STRING, `ALIASES` STRING, `PARAMETERS` STRING>>)
            ) as t
