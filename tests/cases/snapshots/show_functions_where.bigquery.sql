
            SELECT
                `NAME`,
                `DESCRIPTION`
                
            FROM
            UNNEST(
                CAST([
                    STRUCT(
                        'ABS'
                            , 'Returns the absolute value of a number.'
                            
                    )
                ] AS ARRAY<STRUCT<`NAME` STRING, `DESCRIPTION` STRING>>)
            ) as t
